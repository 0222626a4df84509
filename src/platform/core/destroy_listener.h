#pragma once
// DestroyListener: told what leaves a World, for the runners of work that
// objects own (routines, tweens) and that core does not know. Registered with
// World::AddDestroyListener until its Registration goes.
#include "platform/core/object.h"

namespace engine {

class DestroyListener {
  public:
    // Destroy has taken the object: a node after its subtree and its
    // behaviours, a behaviour before it leaves its node. Refs to it already
    // test false; its memory stays until the end of the frame.
    virtual void OnDestroyed(ObjectId id) = 0;
    // The World ends, before any of its objects goes.
    virtual void OnWorldEnd() = 0;

  protected:
    ~DestroyListener() = default;
};

}  // namespace engine

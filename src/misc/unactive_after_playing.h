#pragma once
// Before its first frame, deactivates its own node, once in its life: a node
// activated again later stays active.
#include "platform/core/engine.h"

class UnactiveAfterPlaying : public engine::Behaviour {
    VZ_BEHAVIOUR(UnactiveAfterPlaying)
  public:
    void Start() override;
};

#pragma once
// Every frame, puts this node at the world position and world rotation of
// `target` (its scale stays its own).
#include "platform/core/engine.h"

class FollowOtherTransform : public engine::Behaviour {
    VZ_BEHAVIOUR(FollowOtherTransform)
  public:
    engine::Ref<engine::Node> target;

    void Update() override;
    void Describe(engine::FieldVisitor& v) override;
};

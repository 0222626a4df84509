#pragma once
// Every frame, turns this node's forward axis towards `_target`, with the
// target's own up direction as the up hint. Runs last of the helpers (order
// 200), once everything else has moved.
#include "platform/core/engine.h"

class Target : public engine::Behaviour {
    VZ_BEHAVIOUR(Target)
  public:
    static constexpr int EXECUTION_ORDER = 200;

    int ExecutionOrder() const override { return EXECUTION_ORDER; }
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    engine::Ref<engine::Node> _target;
};

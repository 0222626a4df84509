#pragma once
// Every frame, holds this node's local position at `position` (rotation and
// scale untouched), whatever else moved it.
#include "platform/core/engine.h"

class LocalTrancformChanger : public engine::Behaviour {
    VZ_BEHAVIOUR(LocalTrancformChanger)
  public:
    glm::vec3 position{0.0f};

    void Update() override;
    void Describe(engine::FieldVisitor& v) override;
};

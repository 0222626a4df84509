#pragma once
// Every frame, moves this node along a horizontal circle of `_radius` around
// `_offset` (in the parent's space), `_speed` half-turns per second of real
// time: at time 0 on the circle's -z side, turning towards +x.
#include "platform/core/engine.h"

class Circle : public engine::Behaviour {
    VZ_BEHAVIOUR(Circle)
  public:
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    float _radius = 2;
    float _speed = 2;
    glm::vec3 _offset{1.0f, 1.0f, 1.0f};
};

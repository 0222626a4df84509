#pragma once
// Feeds the shared material of `targetSharedObject`'s renderer a running time
// in real seconds, "_AnimationTime", every frame while enabled: it starts at
// about 10 s at each enabling and runs with the real-time clock, whatever the
// time scale. Disabled, the material keeps its last value.
#include "platform/core/engine.h"

namespace engine {
class Material;
}

class SetAnimationTime : public engine::Behaviour {
    VZ_BEHAVIOUR(SetAnimationTime)
  public:
    static constexpr float START_SECONDS = 10.0f;

    engine::Ref<engine::Node> targetSharedObject;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    bool _isActive = false;
    engine::Ref<engine::Material> _mat;
    float _realtimeSinceStartup = 0.0f;
};

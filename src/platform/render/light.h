#pragma once
// Light: a directional light shining along its node's +z. The engine's lit
// shader uses the first enabled light of the scene.
#include "platform/core/engine.h"

namespace engine {

class Light : public Behaviour {
    VZ_BEHAVIOUR(Light)
  public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;

    // The first enabled light on an active node, or nullptr.
    static Light* first();
    // Unit vector from the lit surface towards the light ("_LightDir").
    glm::vec3 towardsLight() const;

    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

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
    // A shadow map from this light (shadow_map.h): casters darken the direct
    // light on receivers by `shadowStrength` (0 to 1), within a sphere of
    // diameter `shadowDistance` metres ahead of the camera; `shadowBias`
    // (metres along the light) keeps a surface from shadowing itself.
    bool shadows = false;
    float shadowStrength = 1.0f;
    float shadowDistance = 4.0f;
    float shadowBias = 0.01f;

    // The first enabled light on an active node, or nullptr.
    static Light* first();
    // Unit vector from the lit surface towards the light ("_LightDir").
    glm::vec3 towardsLight() const;

    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

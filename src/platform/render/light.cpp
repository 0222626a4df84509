/*
 * Finds the first enabled light of the current world, gives the direction towards a light for
 * shading, and lists its fields to a visitor.
 */
#include "platform/render/light.h"

#include "platform/core/world.h"

namespace engine {

Light* Light::first() {
    World* world = World::Current();
    if (!world) return nullptr;
    for (Light* l : world->FindObjectsOfType<Light>())
        if (l->enabled()) return l;
    return nullptr;
}

glm::vec3 Light::towardsLight() const {
    // forward() is the way the light shines, so the sign is flipped: shining along (0, -1, 0)
    // gives (0, 1, 0).
    return -glm::normalize(node()->forward());
}

void Light::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("color", color);
    v.Field("intensity", intensity);
    v.Field("shadows", shadows);
    v.Field("shadowStrength", shadowStrength);
    v.Field("shadowDistance", shadowDistance);
    v.Field("shadowBias", shadowBias);
}

}  // namespace engine

#pragma once
// A sphere collider of `radius` around `center`, in the node's space. Under a
// non-uniform scale it stays a sphere, scaled by the largest of the three.
#include "platform/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
    VZ_BEHAVIOUR(SphereCollider)
  public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    ColliderGeometry Geometry() const override;
    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

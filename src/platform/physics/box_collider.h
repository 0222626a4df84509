#pragma once
// A box collider: `size` edge lengths, centred on `center`, in the node's space.
#include "platform/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
    VZ_BEHAVIOUR(BoxCollider)
  public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    ColliderGeometry Geometry() const override;
    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

/*
 * Reports the sphere's centre and radius unscaled, and describes both fields after those of the
 * base class.
 */
#include "platform/physics/sphere_collider.h"

namespace engine {

ColliderGeometry SphereCollider::Geometry() const {
    ColliderGeometry g;
    g.kind = ColliderKind::Sphere;
    g.center = center;
    g.radius = radius;
    return g;
}

void SphereCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("center", center);
    v.Field("radius", radius);
}

}  // namespace engine

/*
 * Reports the box's centre and edge lengths unscaled, and describes both fields after those of the
 * base class.
 */
#include "platform/physics/box_collider.h"

namespace engine {

ColliderGeometry BoxCollider::Geometry() const {
    ColliderGeometry g;
    g.kind = ColliderKind::Box;
    g.center = center;
    g.size = size;
    return g;
}

void BoxCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("center", center);
    v.Field("size", size);
}

}  // namespace engine

/*
 * Each Update climbs from `transformFrom` to `root`, multiplying local placements into one matrix,
 * then splits it and writes the parts into the emitter shape of the particle system that Start
 * looked up.
 */
#include "misc/transform_particle_shape.h"

#include "misc/matrix4x4_to_transform.h"
#include "platform/media/particles/particle_system.h"

namespace {

glm::mat4 LocalPlacement(const engine::Node* n) {
    return engine::math::TRS(n->localPosition(), n->localRotation(), n->localScale());
}

}  // namespace

void TransformParticleShape::Start() {
    _pSystem = GetComponent<engine::ParticleSystem>();
}

void TransformParticleShape::Update() {
    const engine::Node* t = transformFrom.Checked();
    const engine::Node* top = root.Checked();
    glm::mat4 m = LocalPlacement(t);
    // When both nodes are the same the loop is skipped, and that node's own placement is the
    // result.
    while (t != top) {
        const engine::Node* parent = t->parent();
        if (!parent)
            throw engine::EngineError("root '" + top->Path() + "' is not '" +
                                      transformFrom->Path() + "' or one of its ancestors");
        t = parent;
        // The parent goes on the left, so the child's placement applies first: a child at (1, 0,
        // 0) under an unrotated parent at (0, 2, 0) with scale 3 ends at (3, 2, 0).
        m = LocalPlacement(t) * m;
    }
    glm::vec3 p(0.0f), s(0.0f);
    glm::quat q = Matrix4x4ToTransform::IdentityQuaternion;
    Matrix4x4ToTransform::DecomposeMatrix(m, p, q, s);
    engine::ParticleShape& shape = _pSystem->shape;
    shape.position = p;
    shape.rotation = engine::math::ToEuler(q);
    shape.scale = s;
}

void TransformParticleShape::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("transformFrom", transformFrom);
    v.Field("root", root);
}

/*
 * Picks the mesh to collide with, sharedMesh before the renderer's, and describes it as a geometry
 * that can be compared with an earlier one.
 */
#include "platform/physics/mesh_collider.h"

#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

Mesh* MeshCollider::mesh() const {
    if (Mesh* m = sharedMesh.get()) return m;
    if (auto* renderer = GetComponent<MeshRenderer>()) return renderer->mesh.get();
    return nullptr;
}

ColliderGeometry MeshCollider::Geometry() const {
    const Mesh* m = mesh();
    if (!m)
        throw MissingReferenceError("MeshCollider on '" + node()->Path() +
                                    "' has no mesh: set sharedMesh or add a MeshRenderer with one");
    ColliderGeometry g;
    g.kind = ColliderKind::Mesh;
    g.mesh = m;
    g.meshId = m->id();
    // With a new revision the geometry compares unequal to the stored one, which makes BulletScene
    // rebuild the triangles.
    g.meshRevision = m->shapeRevision();
    return g;
}

void MeshCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("sharedMesh", sharedMesh);
}

}  // namespace engine

#pragma once
// A mesh collider: the triangles of `sharedMesh`, or, while that is empty, of
// the mesh of the renderer on the same node. Both faces of a triangle are hit.
// A change of the mesh's vertices or indices reaches the collider at the next
// ray cast.
#include "platform/physics/collider.h"
#include "platform/render/fwd.h"

namespace engine {

class MeshCollider : public Collider {
    VZ_BEHAVIOUR(MeshCollider)
  public:
    Ref<Mesh> sharedMesh;

    // The mesh the collider uses; nullptr when it has none.
    Mesh* mesh() const;
    // MissingReferenceError naming the node when there is no mesh.
    ColliderGeometry Geometry() const override;
    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

#pragma once
// MeshRenderer: draws a mesh with a material in the scene pass. Renderers may
// share one material (`sharedMaterial`); material() gives this renderer its own
// copy, made on the first call and kept: from then on it is also the renderer's
// `sharedMaterial`, so writes through either reach what is drawn. A material
// that reads a vertex animation ("_PositionTex", a float texture) must have
// been baked for the mesh's vertices: a scene file where it is not is refused.
// A mesh of several submeshes (a glTF mesh's primitives, each with its own
// material in the file) may give each its own: `sharedMaterials` holds one a
// submesh, in order; a submesh past its end, or with none, takes
// `sharedMaterial`. material() and SetMaterial() act on `sharedMaterial` only.
#include <vector>

#include "platform/core/authored_check.h"
#include "platform/core/engine.h"
#include "platform/render/fwd.h"

namespace engine {

class MeshRenderer : public Behaviour, public AuthoredCheck {
    VZ_BEHAVIOUR(MeshRenderer)
  public:
    Ref<Mesh> mesh;
    Ref<Material> sharedMaterial;
    CheckedList<Ref<Material>> sharedMaterials;
    // Drawn with depth writes (off for a background the scene draws over).
    bool depthWrite = true;
    // Drawn into the light's shadow map (when its shader has a caster pass),
    // and darkened by it (when its shader samples it).
    bool castShadows = true;
    bool receiveShadows = true;

    // The renderer's own copy of `sharedMaterial` (named "<name> (Instance)");
    // MissingReferenceError when there is no shared material to copy.
    Material* material();
    // Replaces the own copy and the shared material.
    void SetMaterial(Material* m);
    bool hasOwnMaterial() const { return static_cast<bool>(_own); }
    // What submesh `submesh` is drawn with (nullptr: nothing).
    Material* MaterialOf(int submesh) const;

    void Describe(FieldVisitor& v) override;
    std::vector<AuthoredFieldProblem> CheckAuthored() const override;

    // What a draw of this renderer draws: its mesh, and for a skinned one
    // (SkinnedMeshRenderer) the mesh as morphed and the joint palette of the
    // pose in `jointRows` (else nullptr). Throws when the draw cannot be made.
    virtual Mesh* MeshToDraw(const std::vector<glm::vec4>*& jointRows);

  private:
    Ref<Material> _own;
};

}  // namespace engine

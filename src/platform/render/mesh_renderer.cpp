/*
 * Works out which material and mesh a renderer draws with, and checks its authored fields. The
 * copy that material() makes becomes both _own and sharedMaterial, and MaterialOf falls back on
 * sharedMaterial, so edits to the copy show on each submesh without an entry of its own.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "platform/render/vertex_animation_fit.h"

namespace engine {

// The kept copy counts only while sharedMaterial still refers to it. Once other code assigns
// another shared material, the next call copies that one and replaces _own.
Material* MeshRenderer::material() {
    if (Material* own = _own.get(); own && sharedMaterial.get() == own) return own;
    Material* shared = sharedMaterial.get();
    if (!shared)
        throw MissingReferenceError("MeshRenderer on '" + node()->Path() +
                                    "' has no material to copy");
    Material* copy = Material::CreateCopy(*shared);
    copy->name = shared->name + " (Instance)";
    _own = copy;
    sharedMaterial = copy;
    return copy;
}

void MeshRenderer::SetMaterial(Material* m) {
    _own = m;
    sharedMaterial = m;
}

// An index outside the list, negative ones included, and an empty entry both end at
// sharedMaterial, so the list may be shorter than the mesh's submeshes.
Material* MeshRenderer::MaterialOf(int submesh) const {
    if (submesh >= 0 && size_t(submesh) < sharedMaterials.size())
        if (Material* own = sharedMaterials[size_t(submesh)].get()) return own;
    return sharedMaterial.get();
}

Mesh* MeshRenderer::MeshToDraw(const std::vector<glm::vec4>*& jointRows) {
    jointRows = nullptr;
    return mesh.get();
}

void MeshRenderer::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("mesh", mesh);
    v.Field("sharedMaterial", sharedMaterial);
    v.Field("sharedMaterials", sharedMaterials);
    v.Field("depthWrite", depthWrite);
    v.Field("castShadows", castShadows);
    v.Field("receiveShadows", receiveShadows);
}

std::vector<AuthoredFieldProblem> MeshRenderer::CheckAuthored() const {
    // One material for two submeshes passes, since submesh 1 falls back; three for two is
    // reported.
    const Mesh* m = mesh.get();
    // More materials than submeshes: the list is out of step with the mesh
    // (a primitive counted twice, or the wrong mesh named).
    if (m && sharedMaterials.size() > size_t(m->subMeshCount()))
        return {{"sharedMaterials", std::to_string(sharedMaterials.size()) +
                                        " materials for a mesh of " +
                                        std::to_string(m->subMeshCount()) + " submeshes"}};
    const Material* mat = sharedMaterial.get();
    if (!m || !mat) return {};
    const Texture* positions = mat->GetTexture(VERTEX_ANIMATION_TEXTURE);
    if (!positions) return {};
    if (std::string why = VertexAnimationMisfit(*m, *positions); !why.empty())
        return {{"mesh", "material '" + mat->name + "': " + why}};
    return {};
}

}  // namespace engine

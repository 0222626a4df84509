#include "platform/content/gltf_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/anim/animation_clip.h"
#include "platform/content/gltf_model.h"
#include "platform/core/content_limits.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"
#include "platform/render/skin.h"

namespace engine::content {

void GltfFile::DestroyAll() {
    for (auto* parts : {&meshes, &skins, &animations})
        for (GltfPart& p : *parts)
            if (p.object) World::Require().Destroy(p.object), p.object = nullptr;
    meshes.clear(), skins.clear(), animations.clear();
}

namespace {

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// "mesh 'Body'" or "mesh 2" for one without a name.
std::string PartLabel(const char* kind, const std::string& name, size_t index) {
    return std::string(kind) + " " + (name.empty() ? std::to_string(index) : Quoted(name));
}

std::string ObjectName(const std::string& file, const std::string& part, bool first) {
    return first || part.empty() ? file : file + "#" + part;
}

void AddName(std::vector<std::string>& names, const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

bool Read(const tinygltf::Model& m, const std::string& name, GltfFile& out, std::string& error) {
    if (m.meshes.size() > limits::MAX_GLTF_MESHES)
        return error = "the file has " + std::to_string(m.meshes.size()) +
                       " meshes: a glTF file holds at most " +
                       std::to_string(limits::MAX_GLTF_MESHES),
               false;
    // What the meshes ask for in all, from their accessors' counts, before
    // any of it is allocated.
    uint64_t vertices = 0, moved = 0;
    auto add = [](uint64_t& sum, uint64_t n) { sum = n > UINT64_MAX - sum ? UINT64_MAX : sum + n; };
    for (const tinygltf::Mesh& mesh : m.meshes)
        for (const tinygltf::Primitive& prim : mesh.primitives) {
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end() || pos->second < 0 ||
                size_t(pos->second) >= m.accessors.size())
                continue;  // the mesh's reader says what is wrong with it
            const uint64_t count = m.accessors[size_t(pos->second)].count;
            if (count > limits::MAX_MESH_VERTICES) continue;  // and this, with the mesh's limit
            add(vertices, count);
            for (size_t t = 0; t < prim.targets.size(); ++t) add(moved, count);
        }
    if (vertices > limits::MAX_GLTF_VERTICES)
        return error = "the file's meshes have " + std::to_string(vertices) +
                       " vertices in all: a glTF file holds at most " +
                       std::to_string(limits::MAX_GLTF_VERTICES),
               false;
    if (moved > limits::MAX_MORPH_VERTICES)
        return error = "the file's morph targets move " + std::to_string(moved) +
                       " vertices in all: a glTF file's morph targets move at most " +
                       std::to_string(limits::MAX_MORPH_VERTICES),
               false;
    GltfNodeTree tree;
    if (!ReadGltfNodeTree(m, tree, error)) return false;
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const tinygltf::Node& n = m.nodes[i];
        if (n.mesh >= 0 && size_t(n.mesh) >= m.meshes.size())
            return error = "node " + std::to_string(i) + " names mesh " + std::to_string(n.mesh) +
                           ", which does not exist (the file has " +
                           std::to_string(m.meshes.size()) + ")",
                   false;
        if (n.skin >= 0 && size_t(n.skin) >= m.skins.size())
            return error = "node " + std::to_string(i) + " names skin " + std::to_string(n.skin) +
                           ", which does not exist (the file has " +
                           std::to_string(m.skins.size()) + ")",
                   false;
    }
    for (size_t s = 0; s < m.skins.size(); ++s) {
        const std::string label = PartLabel("skin", m.skins[s].name, s);
        Skin* skin = ReadGltfSkinAt(m, int(s), tree,
                                    ObjectName(name, m.skins[s].name, out.skins.empty()), error);
        if (!skin) return error = label + ": " + error, false;
        GltfPart part{skin, {}};
        for (const tinygltf::Node& n : m.nodes)
            if (n.skin == int(s) && n.mesh >= 0) AddName(part.names, n.name);
        AddName(part.names, m.skins[s].name);
        out.skins.push_back(std::move(part));
    }
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        const std::string label = PartLabel("mesh", m.meshes[i].name, i);
        Mesh* mesh = ReadGltfMeshAt(m, int(i),
                                    ObjectName(name, m.meshes[i].name, out.meshes.empty()), error);
        // The only mesh of a file, without a name, needs no label.
        const bool sole = m.meshes.size() == 1 && m.meshes[i].name.empty();
        if (!mesh) return error = (sole ? "" : label + ": ") + error, false;
        out.meshes.push_back({mesh, {}});
        GltfPart& part = out.meshes.back();
        for (const tinygltf::Node& n : m.nodes) {
            if (n.mesh != int(i)) continue;
            AddName(part.names, n.name);
            if (n.skin < 0) continue;
            const auto* skin = static_cast<const Skin*>(out.skins[size_t(n.skin)].object);
            const std::string node = "node " + Quoted(tree.paths[size_t(&n - m.nodes.data())]);
            if (!mesh->skinned())
                return error = label + " of " + node + ", skinned by " +
                               PartLabel("skin", m.skins[size_t(n.skin)].name, size_t(n.skin)) +
                               ": the mesh has no joints and weights (JOINTS_0, WEIGHTS_0)",
                       false;
            if (mesh->highestJoint() >= skin->jointCount())
                return error = label + " of " + node + ": a vertex names joint " +
                               std::to_string(mesh->highestJoint()) + ", and its skin has " +
                               std::to_string(skin->jointCount()) + " joints",
                       false;
        }
        AddName(part.names, m.meshes[i].name);
    }
    uint64_t keys = 0;
    for (size_t a = 0; a < m.animations.size(); ++a) {
        const std::string label = PartLabel("animation", m.animations[a].name, a);
        AnimationClip* clip = ReadGltfAnimationAt(
            m, int(a), tree, ObjectName(name, m.animations[a].name, out.animations.empty()), keys,
            error);
        if (!clip) return error = label + ": " + error, false;
        GltfPart part{clip, {}};
        AddName(part.names, m.animations[a].name);
        out.animations.push_back(std::move(part));
    }
    if (out.meshes.empty() && out.skins.empty() && out.animations.empty())
        return error = "the glTF file holds no mesh, skin or animation", false;
    return true;
}

}  // namespace

bool ReadGltfFile(const ContentRoot& root, const std::filesystem::path& path,
                  const std::string& name, GltfFile& out, std::string& error) {
    out = GltfFile{};
    tinygltf::Model model;
    if (!LoadGltfModel(root, path, model, error)) return false;
    if (Read(model, name, out, error)) return true;
    out.DestroyAll();
    return false;
}

}  // namespace engine::content

#include "platform/content/gltf_mesh.h"

#include <algorithm>

#include "platform/content/gltf_file.h"
#include "platform/content/gltf_model.h"
#include "platform/core/content_limits.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"

namespace engine::content {

namespace {

// glTF's right-handed x is the engine's left-handed -x.
glm::vec3 Mirrored(const float* p) {
    return {-p[0], p[1], p[2]};
}

// The names of a mesh's morph targets, where the file gives them (Blender
// writes them to the mesh's extras as "targetNames").
std::string TargetName(const tinygltf::Mesh& mesh, size_t t) {
    const tinygltf::Value& names =
        mesh.extras.Has("targetNames") ? mesh.extras.Get("targetNames") : tinygltf::Value();
    if (names.IsArray() && t < names.ArrayLen() && names.Get(int(t)).IsString())
        return names.Get(int(t)).Get<std::string>();
    return "target " + std::to_string(t);
}

}  // namespace

Mesh* ReadGltfMeshAt(const tinygltf::Model& model, int meshIndex, const std::string& name,
                     std::string& error) {
    const tinygltf::Mesh& source = model.meshes[size_t(meshIndex)];
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> joints, weights;
    std::vector<std::vector<uint32_t>> submeshes;
    size_t targetCount = 0;
    bool first = true, skinned = false;
    for (const tinygltf::Primitive& prim : source.primitives)
        if (prim.mode == TINYGLTF_MODE_TRIANGLES || prim.mode == -1) {
            if (first) targetCount = prim.targets.size();
            skinned = skinned || prim.attributes.count("JOINTS_0");
            if (prim.targets.size() != targetCount)
                return error = "the primitives of a mesh have different numbers of morph targets",
                       nullptr;
            first = false;
        }
    if (targetCount > limits::MAX_MORPH_TARGETS)
        return error = "a mesh has " + std::to_string(targetCount) +
                       " morph targets: a mesh holds at most " +
                       std::to_string(limits::MAX_MORPH_TARGETS),
               nullptr;
    std::vector<Mesh::BlendShape> shapes(targetCount);
    bool allNormals = true, allUvs = true;
    uint64_t indices = 0;
    for (const tinygltf::Primitive& prim : source.primitives) {
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) return error = "a primitive has no POSITION", nullptr;
        std::vector<float> p, n, t;
        const uint64_t used = positions.size();
        if (!ReadFloats(model, pos->second, 3, used, p, error)) return nullptr;
        const size_t count = p.size() / 3, base = positions.size();
        auto nor = prim.attributes.find("NORMAL");
        auto tex = prim.attributes.find("TEXCOORD_0");
        if (nor != prim.attributes.end() && !ReadFloats(model, nor->second, 3, used, n, error))
            return nullptr;
        if (tex != prim.attributes.end() &&
            !ReadNumbers(model, tex->second, 2, limits::MAX_MESH_VERTICES, used, "vertices", t,
                         error))
            return nullptr;
        allNormals = allNormals && n.size() == count * 3;
        allUvs = allUvs && t.size() == count * 2;
        for (size_t i = 0; i < count; ++i) {
            positions.push_back(Mirrored(&p[i * 3]));
            normals.push_back(n.size() == count * 3 ? Mirrored(&n[i * 3]) : glm::vec3(0.0f));
            uvs.push_back(t.size() == count * 2 ? glm::vec2(t[i * 2], 1.0f - t[i * 2 + 1])
                                                : glm::vec2(0.0f));
        }
        if (skinned) {
            auto j = prim.attributes.find("JOINTS_0");
            auto w = prim.attributes.find("WEIGHTS_0");
            if (j == prim.attributes.end() || w == prim.attributes.end())
                return error = "a skinned mesh's primitive has no JOINTS_0 and WEIGHTS_0", nullptr;
            std::vector<float> jv, wv;
            if (!ReadNumbers(model, j->second, 4, limits::MAX_MESH_VERTICES, used, "vertices", jv,
                             error) ||
                !ReadNumbers(model, w->second, 4, limits::MAX_MESH_VERTICES, used, "vertices", wv,
                             error))
                return nullptr;
            if (jv.size() != count * 4 || wv.size() != count * 4)
                return error =
                           "a primitive's JOINTS_0 or WEIGHTS_0 has another count than its "
                           "POSITION",
                       nullptr;
            for (size_t i = 0; i < count; ++i) {
                glm::vec4 jw(jv[i * 4], jv[i * 4 + 1], jv[i * 4 + 2], jv[i * 4 + 3]);
                glm::vec4 ww(wv[i * 4], wv[i * 4 + 1], wv[i * 4 + 2], wv[i * 4 + 3]);
                for (int k = 0; k < 4; ++k)
                    if (!(ww[k] > 0)) ww[k] = 0, jw[k] = 0;  // no weight: no joint, no NaN
                const float sum = ww.x + ww.y + ww.z + ww.w;
                if (sum > 0)
                    ww /= sum;
                else
                    ww = glm::vec4(1, 0, 0, 0), jw = glm::vec4(0.0f);
                joints.push_back(jw);
                weights.push_back(ww);
            }
        }
        for (size_t s = 0; s < targetCount; ++s) {
            const auto& target = prim.targets[s];
            std::vector<float> dp, dn;
            auto tp = target.find("POSITION");
            auto tn = target.find("NORMAL");
            if (tp != target.end() && !ReadFloats(model, tp->second, 3, used, dp, error))
                return nullptr;
            if (tn != target.end() && !ReadFloats(model, tn->second, 3, used, dn, error))
                return nullptr;
            if ((!dp.empty() && dp.size() != count * 3) || (!dn.empty() && dn.size() != count * 3))
                return error = "a morph target has another count than its primitive's POSITION",
                       nullptr;
            Mesh::BlendShape& shape = shapes[s];
            for (size_t i = 0; i < count; ++i) {
                shape.deltaPositions.push_back(dp.empty() ? glm::vec3(0.0f) : Mirrored(&dp[i * 3]));
                shape.deltaNormals.push_back(dn.empty() ? glm::vec3(0.0f) : Mirrored(&dn[i * 3]));
            }
        }
        std::vector<uint32_t> idx;
        if (prim.indices >= 0) {
            if (!ReadIndices(model, prim.indices, indices, idx, error)) return nullptr;
        } else if (count > limits::MAX_MESH_INDICES - indices) {
            return error = "a primitive without indices draws " + std::to_string(count) +
                           " vertices: a mesh holds at most " +
                           std::to_string(limits::MAX_MESH_INDICES) + " indices",
                   nullptr;
        } else {
            for (size_t i = 0; i < count; ++i) idx.push_back(uint32_t(i));
        }
        indices += idx.size();
        if (idx.size() % 3 != 0)
            return error = "a primitive's indices are not whole triangles", nullptr;
        for (size_t i = 0; i < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);
        for (uint32_t& i : idx) {
            if (i >= count) return error = "an index is outside its primitive's vertices", nullptr;
            i += uint32_t(base);
        }
        submeshes.push_back(std::move(idx));
    }
    if (submeshes.empty()) return error = "the mesh has no triangle primitive", nullptr;
    if (!allNormals) normals.clear();
    if (!allUvs) uvs.clear();
    Mesh* mesh = nullptr;
    try {
        mesh = Mesh::FromArrays(name, std::move(positions), std::move(normals), std::move(uvs),
                                std::move(submeshes));
        if (!allNormals) mesh->RecalculateNormals();
        if (skinned) mesh->SetSkinWeights(std::move(joints), std::move(weights));
        for (size_t s = 0; s < shapes.size(); ++s) {
            shapes[s].name = TargetName(source, s);
            mesh->AddBlendShape(std::move(shapes[s]));
        }
        for (size_t s = 0; s < targetCount; ++s)
            mesh->defaultBlendShapeWeights.push_back(
                s < source.weights.size() ? static_cast<float>(source.weights[s]) : 0.0f);
        return mesh;
    } catch (const std::exception& e) {
        if (mesh) World::Require().Destroy(mesh);
        return error = e.what(), nullptr;
    }
}

Mesh* ReadGltfMesh(const ContentRoot& root, const std::filesystem::path& path,
                   const std::string& name, std::string& error) {
    GltfFile file;
    if (!ReadGltfFile(root, path, name, file, error)) return nullptr;
    if (file.meshes.empty()) {
        file.DestroyAll();
        return error = "the glTF file holds no mesh", nullptr;
    }
    Object* first = file.meshes.front().object;
    file.meshes.front().object = nullptr;
    file.DestroyAll();
    return static_cast<Mesh*>(first);
}

}  // namespace engine::content

#include "platform/content/gltf_mesh.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <cstring>
#include <fstream>

#include "platform/content/content_root.h"
#include "platform/render/mesh.h"

namespace engine::content {

namespace fs = std::filesystem;

namespace {

bool Inside(const std::string& file, const ContentRoot& root) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(file), ec);
    if (ec) return false;
    const std::string r = root.directory().generic_string() + "/";
    return real.generic_string().rfind(r, 0) == 0;
}

// A file outside the root "exists", so that reading it fails with the reason
// rather than tinygltf's "file not found".
bool Exists(const std::string& file, void* user) {
    std::error_code ec;
    return !Inside(file, *static_cast<const ContentRoot*>(user)) || fs::is_regular_file(file, ec);
}

std::string Expand(const std::string& file, void*) {
    return file;
}

bool ReadWhole(std::vector<unsigned char>* out, std::string* err, const std::string& file,
               void* user) {
    if (!Inside(file, *static_cast<const ContentRoot*>(user))) {
        const auto& root = *static_cast<const ContentRoot*>(user);
        if (err)
            *err += "buffer '" +
                    fs::path(file)
                        .lexically_normal()
                        .lexically_relative(root.directory())
                        .generic_string() +
                    "' lies outside the content root\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (err) *err += "cannot read buffer '" + file + "'\n";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteNever(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "content loading never writes files\n";
    return false;
}

bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    return true;
}

// The elements of an accessor as floats (`components` each), or false.
bool ReadFloats(const tinygltf::Model& m, int accessorIndex, int components,
                std::vector<float>& out, std::string& error) {
    if (accessorIndex < 0 || accessorIndex >= int(m.accessors.size()))
        return error = "accessor out of range", false;
    const tinygltf::Accessor& a = m.accessors[size_t(accessorIndex)];
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
        return error = "accessor " + std::to_string(accessorIndex) + " is not of floats", false;
    if (tinygltf::GetNumComponentsInType(uint32_t(a.type)) != components)
        return error = "accessor " + std::to_string(accessorIndex) +
                       " has the wrong number of components",
               false;
    out.assign(a.count * size_t(components), 0.0f);
    if (a.bufferView < 0) return true;  // all zeros, as glTF says
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    const tinygltf::Buffer& b = m.buffers[size_t(v.buffer)];
    const size_t stride = v.byteStride ? v.byteStride : size_t(components) * 4;
    const size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 && start + stride * (a.count - 1) + size_t(components) * 4 > b.data.size())
        return error = "accessor " + std::to_string(accessorIndex) + " reads past its buffer",
               false;
    for (size_t i = 0; i < a.count; ++i)
        std::memcpy(&out[i * size_t(components)], &b.data[start + stride * i],
                    size_t(components) * 4);
    return true;
}

bool ReadIndices(const tinygltf::Model& m, int accessorIndex, std::vector<uint32_t>& out,
                 std::string& error) {
    if (accessorIndex < 0 || accessorIndex >= int(m.accessors.size()))
        return error = "accessor out of range", false;
    const tinygltf::Accessor& a = m.accessors[size_t(accessorIndex)];
    size_t size = 0;
    switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            size = 1;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            size = 2;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            size = 4;
            break;
        default:
            return error = "index accessor " + std::to_string(accessorIndex) +
                           " is not of unsigned integers",
                   false;
    }
    if (a.bufferView < 0)
        return error = "index accessor " + std::to_string(accessorIndex) + " has no data", false;
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    const tinygltf::Buffer& b = m.buffers[size_t(v.buffer)];
    const size_t stride = v.byteStride ? v.byteStride : size;
    const size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 && start + stride * (a.count - 1) + size > b.data.size())
        return error = "index accessor " + std::to_string(accessorIndex) + " reads past its buffer",
               false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = &b.data[start + stride * i];
        uint32_t value = 0;
        if (size == 1) value = p[0];
        if (size == 2) {
            uint16_t s;
            std::memcpy(&s, p, 2);
            value = s;
        }
        if (size == 4) std::memcpy(&value, p, 4);
        out[i] = value;
    }
    return true;
}

}  // namespace

Mesh* ReadGltfMesh(const ContentRoot& root, const fs::path& path, const std::string& name,
                   std::string& error) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&SkipImage, nullptr);
    loader.SetFsCallbacks(
        {&Exists, &Expand, &ReadWhole, &WriteNever, const_cast<ContentRoot*>(&root)});
    tinygltf::Model model;
    std::string err, warn;
    std::vector<unsigned char> bytes;
    if (!ReadWhole(&bytes, &err, path.string(), const_cast<ContentRoot*>(&root)))
        return error = err, nullptr;
    const std::string base = path.parent_path().string();
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                         unsigned(bytes.size()), base)
                           : loader.LoadASCIIFromString(&model, &err, &warn,
                                                        reinterpret_cast<const char*>(bytes.data()),
                                                        unsigned(bytes.size()), base);
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        return error =
                   "not a usable glTF file: " + (err.empty() ? std::string("unknown reason") : err),
               nullptr;
    }
    if (model.meshes.empty()) return error = "the glTF file holds no mesh", nullptr;
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::vector<uint32_t>> submeshes;
    bool allNormals = true, allUvs = true;
    for (const tinygltf::Primitive& prim : model.meshes[0].primitives) {
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) return error = "a primitive has no POSITION", nullptr;
        std::vector<float> p, n, t;
        if (!ReadFloats(model, pos->second, 3, p, error)) return nullptr;
        const size_t count = p.size() / 3, base = positions.size();
        auto nor = prim.attributes.find("NORMAL");
        auto tex = prim.attributes.find("TEXCOORD_0");
        if (nor != prim.attributes.end() && !ReadFloats(model, nor->second, 3, n, error))
            return nullptr;
        if (tex != prim.attributes.end() && !ReadFloats(model, tex->second, 2, t, error))
            return nullptr;
        allNormals = allNormals && n.size() == count * 3;
        allUvs = allUvs && t.size() == count * 2;
        for (size_t i = 0; i < count; ++i) {
            positions.emplace_back(-p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
            normals.push_back(n.size() == count * 3
                                  ? glm::vec3(-n[i * 3], n[i * 3 + 1], n[i * 3 + 2])
                                  : glm::vec3(0.0f));
            uvs.push_back(t.size() == count * 2 ? glm::vec2(t[i * 2], 1.0f - t[i * 2 + 1])
                                                : glm::vec2(0.0f));
        }
        std::vector<uint32_t> idx;
        if (prim.indices >= 0) {
            if (!ReadIndices(model, prim.indices, idx, error)) return nullptr;
        } else {
            for (size_t i = 0; i < count; ++i) idx.push_back(uint32_t(i));
        }
        if (idx.size() % 3 != 0)
            return error = "a primitive's indices are not whole triangles", nullptr;
        for (size_t i = 0; i < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);
        for (uint32_t& i : idx) {
            if (i >= count) return error = "an index is outside its primitive's vertices", nullptr;
            i += uint32_t(base);
        }
        submeshes.push_back(std::move(idx));
    }
    if (submeshes.empty()) return error = "the first mesh has no triangle primitive", nullptr;
    if (!allNormals) normals.clear();
    if (!allUvs) uvs.clear();
    try {
        Mesh* mesh = Mesh::FromArrays(name, std::move(positions), std::move(normals),
                                      std::move(uvs), std::move(submeshes));
        if (!allNormals) mesh->RecalculateNormals();
        return mesh;
    } catch (const std::exception& e) {
        return error = e.what(), nullptr;
    }
}

}  // namespace engine::content

// tinygltf's implementation lives here, so its switches come before the
// header's first inclusion.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include "platform/content/gltf_model.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/content/content_root.h"
#include "platform/core/content_limits.h"
#include "platform/core/whole_file.h"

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
    std::string text, why;
    if (!ReadTextFile(file, text, why)) {
        if (err) *err += "buffer '" + fs::path(file).filename().string() + "': " + why + "\n";
        return false;
    }
    out->assign(text.begin(), text.end());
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

// The deepest nesting of arrays and objects in JSON text. tinygltf turns
// parts of the file ("extras") into values of its own recursively, so a deep
// nesting would overflow the stack before it could be refused.
int JsonDepth(std::string_view json) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The JSON text of a .gltf file, or the JSON chunk of a .glb file.
std::string_view JsonPart(const std::vector<unsigned char>& bytes, bool binary) {
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    if (!binary) return {text, bytes.size()};
    if (bytes.size() < 20) return {};
    uint32_t length;
    std::memcpy(&length, bytes.data() + 12, 4);
    return {text + 20, std::min<size_t>(length, bytes.size() - 20)};
}

}  // namespace

namespace {

// Who holds at most so many of `what`, for the message of a limit.
std::string Holder(const std::string& what) {
    if (what == "values") return "the animations of a file hold";
    if (what == "inverse bind matrices") return "a skin holds";
    return "a mesh holds";
}

}  // namespace

std::string Accessor(int index) {
    return "accessor " + std::to_string(index);
}

namespace {

// The bytes of buffer view `index`, checked against its buffer.
bool ViewBytes(const tinygltf::Model& m, int index, const unsigned char*& data, uint64_t& length,
               uint64_t& stride, std::string& error) {
    if (index < 0 || size_t(index) >= m.bufferViews.size())
        return error = "buffer view " + std::to_string(index) + " does not exist (the file has " +
                       std::to_string(m.bufferViews.size()) + ")",
               false;
    const tinygltf::BufferView& v = m.bufferViews[size_t(index)];
    const std::string view = "buffer view " + std::to_string(index);
    if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size())
        return error = view + " names buffer " + std::to_string(v.buffer) +
                       ", which does not exist (the file has " + std::to_string(m.buffers.size()) +
                       ")",
               false;
    const uint64_t size = m.buffers[size_t(v.buffer)].data.size();
    if (v.byteOffset > size || v.byteLength > size - v.byteOffset)
        return error = view + " (bytes " + std::to_string(v.byteOffset) + " + " +
                       std::to_string(v.byteLength) + ") lies outside its buffer of " +
                       std::to_string(size) + " bytes",
               false;
    data = m.buffers[size_t(v.buffer)].data.data() + v.byteOffset;
    length = v.byteLength;
    stride = v.byteStride;
    return true;
}

// Whether `count` elements of `elementSize` bytes, `stride` apart, from byte
// `offset` lie inside `length` bytes.
bool Fits(uint64_t offset, uint64_t stride, uint64_t count, uint64_t elementSize, uint64_t length) {
    // The last element ends at offset + stride × (count − 1) + elementSize.
    uint64_t span = 0;
    return count == 0 || (!__builtin_mul_overflow(stride, count - 1, &span) &&
                          !__builtin_add_overflow(span, elementSize, &span) &&
                          !__builtin_add_overflow(span, offset, &span) && span <= length);
}

// One component of an accessor's type, as glTF reads it: floats as they are,
// integers as their values or, normalized, scaled to 0..1 (-1..1 signed).
float Component(int componentType, bool normalized, const unsigned char* p) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? p[0] / 255.0f : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto s = static_cast<int8_t>(p[0]);
            return normalized ? std::max(s / 127.0f, -1.0f) : s;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return normalized ? s / 65535.0f : s;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            std::memcpy(&s, p, 2);
            return normalized ? std::max(s / 32767.0f, -1.0f) : s;
        }
    }
    return 0;
}

// An unsigned index of 1, 2 or 4 bytes.
uint32_t Index(uint64_t size, const unsigned char* p) {
    if (size == 1) return p[0];
    if (size == 2) {
        uint16_t s;
        std::memcpy(&s, p, 2);
        return s;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t IndexSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return 4;
    }
    return 0;
}

// A sparse accessor's substitutes, written over its `components`-wide
// elements in `out` (the accessor's base, already read): the indices and the
// values, each tightly packed in its own buffer view, checked as any view.
bool ApplySparse(const tinygltf::Model& m, int index, int components, uint64_t componentSize,
                 std::vector<float>& out, std::string& error) {
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    const auto& sparse = a.sparse;
    const std::string name = Accessor(index) + "'s sparse ";
    if (sparse.count < 0 || uint64_t(sparse.count) > a.count)
        return error = name + "part has " + std::to_string(sparse.count) +
                       " elements, for an accessor of " + std::to_string(a.count),
               false;
    const auto n = uint64_t(sparse.count);
    const uint64_t indexSize = IndexSize(sparse.indices.componentType);
    if (indexSize == 0) return error = name + "indices are not of unsigned integers", false;
    const uint64_t elementSize = uint64_t(components) * componentSize;
    const unsigned char *indices, *values;
    uint64_t length, stride;
    if (!ViewBytes(m, sparse.indices.bufferView, indices, length, stride, error)) return false;
    if (sparse.indices.byteOffset < 0 ||
        !Fits(uint64_t(sparse.indices.byteOffset), indexSize, n, indexSize, length))
        return error = name + "indices read past their buffer view", false;
    if (!ViewBytes(m, sparse.values.bufferView, values, length, stride, error)) return false;
    if (sparse.values.byteOffset < 0 ||
        !Fits(uint64_t(sparse.values.byteOffset), elementSize, n, elementSize, length))
        return error = name + "values read past their buffer view", false;
    indices += sparse.indices.byteOffset;
    values += sparse.values.byteOffset;
    for (uint64_t i = 0; i < n; ++i) {
        const uint32_t at = Index(indexSize, indices + i * indexSize);
        if (at >= a.count)
            return error = name + "index " + std::to_string(at) + " is past its " +
                           std::to_string(a.count) + " elements",
                   false;
        for (int c = 0; c < components; ++c)
            out[uint64_t(at) * uint64_t(components) + uint64_t(c)] =
                Component(a.componentType, a.normalized,
                          values + i * elementSize + uint64_t(c) * componentSize);
    }
    return true;
}

}  // namespace

bool Locate(const tinygltf::Model& m, int index, uint64_t elementSize, uint64_t limit,
            uint64_t used, const char* what, Elements& out, std::string& error) {
    if (index < 0 || size_t(index) >= m.accessors.size())
        return error = Accessor(index) + " does not exist (the file has " +
                       std::to_string(m.accessors.size()) + ")",
               false;
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    if (a.count > limit - used)
        return error = Accessor(index) + " has " + std::to_string(a.count) +
                       " elements: " + Holder(what) + " at most " + std::to_string(limit) + " " +
                       what + (used ? " in all (" + std::to_string(limit - used) + " left)" : ""),
               false;
    out.count = a.count;
    out.stride = elementSize;
    if (a.bufferView < 0) return true;
    if (size_t(a.bufferView) >= m.bufferViews.size())
        return error = Accessor(index) + " names buffer view " + std::to_string(a.bufferView) +
                       ", which does not exist (the file has " +
                       std::to_string(m.bufferViews.size()) + ")",
               false;
    const unsigned char* data;
    uint64_t length, stride;
    if (!ViewBytes(m, a.bufferView, data, length, stride, error)) return false;
    if (stride != 0) out.stride = stride;
    if (out.stride < elementSize)
        return error = "buffer view " + std::to_string(a.bufferView) + " has a stride of " +
                       std::to_string(out.stride) + " bytes, less than the " +
                       std::to_string(elementSize) + " of " + Accessor(index) + "'s elements",
               false;
    if (!Fits(a.byteOffset, out.stride, a.count, elementSize, length))
        return error = Accessor(index) + " reads past its buffer view", false;
    out.data = data + a.byteOffset;
    return true;
}

bool ReadNumbers(const tinygltf::Model& m, int index, int components, uint64_t limit, uint64_t used,
                 const char* what, std::vector<float>& out, std::string& error) {
    if (index < 0 || size_t(index) >= m.accessors.size())
        return error = Accessor(index) + " does not exist (the file has " +
                       std::to_string(m.accessors.size()) + ")",
               false;
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    if (tinygltf::GetNumComponentsInType(uint32_t(a.type)) != components)
        return error = Accessor(index) + " has the wrong number of components", false;
    const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    if (size <= 0 || a.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE ||
        a.componentType == TINYGLTF_COMPONENT_TYPE_INT ||
        a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return error = Accessor(index) + " is not of floats, bytes or shorts", false;
    Elements e;
    if (!Locate(m, index, uint64_t(components) * uint64_t(size), limit, used, what, e, error))
        return false;
    out.assign(e.count * uint64_t(components), 0.0f);  // no view: all zeros, as glTF says
    if (e.data)
        for (uint64_t i = 0; i < e.count; ++i)
            for (int c = 0; c < components; ++c)
                out[i * uint64_t(components) + uint64_t(c)] =
                    Component(a.componentType, a.normalized,
                              e.data + e.stride * i + uint64_t(c) * uint64_t(size));
    return !a.sparse.isSparse || ApplySparse(m, index, components, uint64_t(size), out, error);
}

bool ReadFloats(const tinygltf::Model& m, int index, int components, uint64_t usedVertices,
                std::vector<float>& out, std::string& error) {
    if (index >= 0 && size_t(index) < m.accessors.size() &&
        m.accessors[size_t(index)].componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
        return error = Accessor(index) + " is not of floats", false;
    return ReadNumbers(m, index, components, limits::MAX_MESH_VERTICES, usedVertices, "vertices",
                       out, error);
}

bool ReadIndices(const tinygltf::Model& m, int index, uint64_t usedIndices,
                 std::vector<uint32_t>& out, std::string& error) {
    if (index < 0 || size_t(index) >= m.accessors.size())
        return error = "index " + Accessor(index) + " does not exist (the file has " +
                       std::to_string(m.accessors.size()) + ")",
               false;
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    const uint64_t size = IndexSize(a.componentType);
    if (size == 0)
        return error = "index " + Accessor(index) + " is not of unsigned integers", false;
    if (a.bufferView < 0) return error = "index " + Accessor(index) + " has no data", false;
    if (a.sparse.isSparse)
        return error = "index " + Accessor(index) + " is sparse (not supported for indices)", false;
    Elements e;
    if (!Locate(m, index, size, limits::MAX_MESH_INDICES, usedIndices, "indices", e, error))
        return false;
    out.resize(e.count);
    for (uint64_t i = 0; i < e.count; ++i) out[i] = Index(size, e.data + e.stride * i);
    return true;
}

bool LoadGltfModel(const ContentRoot& root, const fs::path& path, tinygltf::Model& model,
                   std::string& error) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&SkipImage, nullptr);
    loader.SetFsCallbacks(
        {&Exists, &Expand, &ReadWhole, &WriteNever, const_cast<ContentRoot*>(&root)});
    std::string err, warn;
    std::string text;
    if (!ReadTextFile(path, text, error)) return false;
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    const std::string base = path.parent_path().string();
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    if (JsonDepth(JsonPart(bytes, binary)) > limits::MAX_JSON_DEPTH)
        return error = "values are nested more than " + std::to_string(limits::MAX_JSON_DEPTH) +
                       " deep",
               false;
    const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                         unsigned(bytes.size()), base)
                           : loader.LoadASCIIFromString(&model, &err, &warn,
                                                        reinterpret_cast<const char*>(bytes.data()),
                                                        unsigned(bytes.size()), base);
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        return error =
                   "not a usable glTF file: " + (err.empty() ? std::string("unknown reason") : err),
               false;
    }
    return true;
}

}  // namespace engine::content

/*
 * Builds small glTF 2.0 files in memory, as JSON text with the binary data embedded as a base64
 * URI. The builder appends raw bytes to one buffer and records a view and an accessor as JSON for
 * each block; the index it returns is what the rest of the JSON refers to. Each fixture function
 * therefore adds its arrays first, splices the indices into its nodes, meshes and animations, and
 * calls File last to join everything. Values are copied in the host's byte order, while glTF wants
 * little-endian.
 */
#include "common/gltf_fixtures.h"

#include <cmath>
#include <cstring>

namespace slopetools {

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with '=' for digits that
// have no input byte. The single byte "M" (0x4D) gives 19 and 16, so "TQ==". Empty input gives an
// empty string.
std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Through uint8_t first: a negative char would sign-extend and overwrite the bits of its
        // neighbours.
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 2]));
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

namespace {

// Numbers per element of an accessor type. Any name not listed counts as one, which is right for
// SCALAR; another type needs its own line before it is used.
int Components(const std::string& type) {
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    return 1;
}

}  // namespace

// Appends the bytes as a new buffer view and returns its index. Zeros fill the buffer to a
// multiple of 4 first, so floats after an odd number of shorts stay aligned; the padding belongs
// to no view's length.
int GltfBuilder::View(const std::string& bytes) {
    while (_buffer.size() % 4 != 0) _buffer += '\0';
    // The offset is the buffer's size before the append, so this must come ahead of it.
    _views.push_back(R"({"buffer": 0, "byteOffset": )" + std::to_string(_buffer.size()) +
                     R"(, "byteLength": )" + std::to_string(bytes.size()) + "}");
    _buffer += bytes;
    return int(_views.size() - 1);
}

// Adds an accessor with no base view, whose elements are zero except those listed. `count` is the
// full length, `indices` must rise strictly, and `values` holds one whole element per index: two
// VEC3 entries need six floats. 5126 is float and 5123 unsigned short.
int GltfBuilder::SparseFloats(size_t count, const std::string& type,
                              const std::vector<uint16_t>& indices,
                              const std::vector<float>& values) {
    const int at =
        View(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
    const int with =
        View(std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4));
    _accessors.push_back(
        R"({"componentType": 5126, "count": )" + std::to_string(count) + R"(, "type": ")" + type +
        R"(", "sparse": {"count": )" + std::to_string(indices.size()) +
        R"(, "indices": {"bufferView": )" + std::to_string(at) +
        R"(, "componentType": 5123}, "values": {"bufferView": )" + std::to_string(with) + "}}}");
    return int(_accessors.size() - 1);
}

int GltfBuilder::Add(const std::string& bytes, int componentType, size_t count,
                     const std::string& type) {
    View(bytes);
    // Refers to the last view, the one just added, so no other view may be added in between.
    _accessors.push_back(R"({"bufferView": )" + std::to_string(_views.size() - 1) +
                         R"(, "componentType": )" + std::to_string(componentType) +
                         R"(, "count": )" + std::to_string(count) + R"(, "type": ")" + type +
                         "\"}");
    return int(_accessors.size() - 1);
}

// The element count is derived: 18 floats as VEC3 make 6. The division drops a remainder, so pass
// whole elements only.
int GltfBuilder::Floats(const std::vector<float>& values, const std::string& type) {
    return Add(std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4), 5126,
               values.size() / size_t(Components(type)), type);
}

int GltfBuilder::Shorts(const std::vector<uint16_t>& values, const std::string& type) {
    return Add(std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2), 5123,
               values.size() / size_t(Components(type)), type);
}

// `members` is the inside of a JSON object, without outer braces or a leading comma, and must not
// be empty since a comma precedes it.
std::string GltfBuilder::File(const std::string& members) const {
    auto join = [](const std::vector<std::string>& items) {
        std::string out;
        for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
        return out;
    };
    // byteLength is the size of the raw bytes, not of the longer base64 text.
    return R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": )" +
           std::to_string(_buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
           Base64(_buffer) + R"("}], "bufferViews": [)" + join(_views) + R"(], "accessors": [)" +
           join(_accessors) + "], " + members + "}";
}

namespace {

// Sine and cosine of 45 degrees, so a quaternion (x, y, z, w) with it in one axis and in w turns
// by 90 degrees.
const float S45 = std::sqrt(0.5f);

std::string Ints(const std::vector<int>& v) {
    std::string out;
    for (int i : v) out += (out.empty() ? "" : ", ") + std::to_string(i);
    return "[" + out + "]";
}

}  // namespace

// A strip of three vertex pairs at heights 0, 1 and 2: the bottom follows Root, the top follows
// Tip, the middle is shared half and half. Needs a jointCount of at least 2, because the skin
// lists Root and Tip in any case and must have one matrix per joint.
std::string SkinnedStripGltf(int jointCount, bool weighted) {
    GltfBuilder b;
    const int pos = b.Floats(
        {-0.5f, 0, 0, 0.5f, 0, 0, -0.5f, 1, 0, 0.5f, 1, 0, -0.5f, 2, 0, 0.5f, 2, 0}, "VEC3");
    const int nor = b.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int idx = b.Shorts({0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}, "SCALAR");
    // These numbers are places in the skin's joint list, not node indices: 0 means node 1 (Root)
    // and 1 means node 2 (Tip).
    const int joints =
        b.Shorts({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    const int weights = b.Floats(
        {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
        "VEC4");
    std::vector<float> ibm;
    for (int j = 0; j < jointCount; ++j) {
        // Undoes Tip's rest translation of +1 in y. Root and the extra joints rest at the origin,
        // so theirs is the identity. Matrices are column by column, which puts the translation in
        // the last row written here.
        const float ty = j == 1 ? -1.0f : 0.0f;
        const std::vector<float> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, ty, 0, 1};
        ibm.insert(ibm.end(), m.begin(), m.end());
    }
    const int inverseBind = b.Floats(ibm, "MAT4");
    const int times = b.Floats({0, 1}, "SCALAR");
    // Tip turns from rest to 90 degrees about z in one second, with glTF's default linear
    // interpolation.
    const int bend = b.Floats({0, 0, 0, 1, 0, 0, S45, S45}, "VEC4");
    const int slide = b.Floats({0, 0, 0, 1, 0, 0}, "VEC3");
    std::string attributes =
        R"("POSITION": )" + std::to_string(pos) + R"(, "NORMAL": )" + std::to_string(nor);
    // Unweighted, the joint and weight accessors stay in the file but the mesh does not name them,
    // while the node keeps its skin.
    if (weighted)
        attributes += R"(, "JOINTS_0": )" + std::to_string(joints) + R"(, "WEIGHTS_0": )" +
                      std::to_string(weights);
    // Nodes: 0 Strip, 1 Root, 2 Tip, then any extra joints under Root.
    std::vector<int> rootChildren = {2}, skinJoints = {1, 2};
    std::string extra;
    // Joint j is node j + 1, because the mesh node comes first. With a jointCount of 4 the skin
    // lists nodes 1, 2, 3 and 4.
    for (int j = 2; j < jointCount; ++j) {
        rootChildren.push_back(j + 1);
        skinJoints.push_back(j + 1);
        extra += R"(, {"name": "Extra)" + std::to_string(j) + "\"}";
    }
    return b.File(
        R"("scene": 0, "scenes": [{"nodes": [0, 1]}],
        "nodes": [{"name": "Strip", "mesh": 0, "skin": 0},
                  {"name": "Root", "children": )" +
        Ints(rootChildren) + R"(},
                  {"name": "Tip", "translation": [0, 1, 0]})" +
        extra + R"(],
        "meshes": [{"name": "StripMesh", "primitives": [{"attributes": {)" +
        attributes + R"(}, "indices": )" + std::to_string(idx) + R"(}]}],
        "skins": [{"name": "Rig", "joints": )" +
        Ints(skinJoints) + R"(, "inverseBindMatrices": )" + std::to_string(inverseBind) + R"(}],
        "animations": [
          {"name": "bend", "samplers": [{"input": )" +
        std::to_string(times) + R"(, "output": )" + std::to_string(bend) + R"(}],
           "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}]},
          {"name": "slide", "samplers": [{"input": )" +
        std::to_string(times) + R"(, "output": )" + std::to_string(slide) +
        R"(, "interpolation": "STEP"}],
           "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}]}])");
}

// A unit quad with one morph target that lifts its top edge by 1. Both forms of the target
// describe the same offsets; the sparse one stores just vertices 2 and 3. At the default weight of
// 0.25 the top edge moves from y 0.5 to 0.75.
std::string MorphedQuadGltf(bool sparseTarget) {
    GltfBuilder b;
    const int pos =
        b.Floats({-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0}, "VEC3");
    const int nor = b.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int idx = b.Shorts({0, 1, 2, 1, 3, 2}, "SCALAR");
    const int raise = sparseTarget ? b.SparseFloats(4, "VEC3", {2, 3}, {0, 1, 0, 0, 1, 0})
                                   : b.Floats({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}, "VEC3");
    // Offsets added to the normals, not normals themselves: full weight gives (1, 0, 1) before
    // normalising.
    const int tilt = b.Floats({1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}, "VEC3");
    const int times = b.Floats({0, 1}, "SCALAR");
    // CUBICSPLINE: in-tangent, value, out-tangent per key.
    const int weights = b.Floats({0, 0, 0, 0, 1, 0}, "SCALAR");
    // With zero tangents the weight eases from 0 to 1: about 0.156 at 0.25 s and 0.5 at 0.5 s.
    return b.File(R"("nodes": [{"name": "Quad", "mesh": 0}],
        "meshes": [{"name": "QuadMesh", "weights": [0.25], "extras": {"targetNames": ["Raise"]},
          "primitives": [{"attributes": {"POSITION": )" +
                  std::to_string(pos) + R"(, "NORMAL": )" + std::to_string(nor) +
                  R"(}, "indices": )" + std::to_string(idx) + R"(,
            "targets": [{"POSITION": )" +
                  std::to_string(raise) + R"(, "NORMAL": )" + std::to_string(tilt) + R"(}]}]}],
        "animations": [{"name": "blink", "samplers": [{"input": )" +
                  std::to_string(times) + R"(, "output": )" + std::to_string(weights) +
                  R"(, "interpolation": "CUBICSPLINE"}],
          "channels": [{"sampler": 0, "target": {"node": 0, "path": "weights"}}]}])");
}

// One node animated on all three transform paths, each with a different interpolation. In "move"
// the translation runs for 2 s but rotation and scale end at 1 s and then hold their last key. At
// 0.5 s x is 0.5, the rotation is still at rest and the scale is 2.
std::string NodeChannelsGltf() {
    GltfBuilder b;
    const int pos = b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int t2 = b.Floats({0, 2}, "SCALAR");
    const int t1 = b.Floats({0, 1}, "SCALAR");
    const int spinTimes = b.Floats({0, 1}, "SCALAR");
    const int move = b.Floats({0, 0, 0, 2, 0, 0}, "VEC3");
    const int turn = b.Floats({0, 0, 0, 1, 0, S45, 0, S45}, "VEC4");
    // CUBICSPLINE: in-tangent, value, out-tangent per key.
    const int grow = b.Floats({0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 3, 3, 0, 0, 0}, "VEC3");
    // Half a turn about x, from the identity to (1, 0, 0, 0).
    const int spin = b.Floats({0, 0, 0, 1, 1, 0, 0, 0}, "VEC4");
    auto sampler = [](int input, int output, const char* how) {
        return R"({"input": )" + std::to_string(input) + R"(, "output": )" +
               std::to_string(output) + R"(, "interpolation": ")" + how + "\"}";
    };
    // Channels name samplers by position within their own animation, so the order of the sampler
    // calls must match the numbers 0, 1 and 2. The primitive has no indices: its three vertices
    // form the triangle in order.
    return b.File(R"("nodes": [{"name": "Box", "mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": )" +
                  std::to_string(pos) + R"(}}]}],
        "animations": [
          {"name": "move", "samplers": [)" +
                  sampler(t2, move, "LINEAR") + ", " + sampler(t1, turn, "STEP") + ", " +
                  sampler(t1, grow, "CUBICSPLINE") + R"(],
           "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}},
                        {"sampler": 1, "target": {"node": 0, "path": "rotation"}},
                        {"sampler": 2, "target": {"node": 0, "path": "scale"}}]},
          {"name": "spin", "samplers": [)" +
                  sampler(spinTimes, spin, "LINEAR") + R"(],
           "channels": [{"sampler": 0, "target": {"node": 0, "path": "rotation"}}]}])");
}

}  // namespace slopetools

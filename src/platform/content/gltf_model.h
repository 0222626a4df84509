#pragma once
// The glTF model behind every part of a glTF file (meshes, skins, animations):
// loading through tinygltf within the content root, and reading accessors with
// every index and size checked before anything is read or allocated.
// Internal: it includes tinygltf.
#include <tiny_gltf.h>

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/content/fwd.h"
#include "platform/render/fwd.h"

namespace engine::content {

// False with `error` set when the file cannot be read as glTF. Buffer files are
// read only inside the content root; images are skipped.
bool LoadGltfModel(const ContentRoot& root, const std::filesystem::path& path,
                   tinygltf::Model& model, std::string& error);

// "accessor 3", for messages.
std::string Accessor(int index);

// Where an accessor's elements lie: `count` elements of `elementSize` bytes,
// `stride` apart from `data` (nullptr: no buffer view, all zeros). Every
// index and size the file gives is checked, in 64-bit arithmetic that cannot
// wrap, before anything is read or allocated; the reader holds at most `limit`
// elements (`what`: vertices, indices, keys), `used` of them taken already.
struct Elements {
    const unsigned char* data = nullptr;
    uint64_t stride = 0, count = 0;
};
bool Locate(const tinygltf::Model& m, int index, uint64_t elementSize, uint64_t limit,
            uint64_t used, const char* what, Elements& out, std::string& error);

// The elements of an accessor as floats (`components` each), or false. Floats
// are taken as they are; integer components as their values, or, for a
// normalized accessor, scaled to 0..1 (-1..1 when signed) as glTF says.
// `limit`, `used` and `what` as for Locate.
bool ReadNumbers(const tinygltf::Model& m, int index, int components, uint64_t limit, uint64_t used,
                 const char* what, std::vector<float>& out, std::string& error);

// Float vertex attributes of a mesh (at most limits::MAX_MESH_VERTICES).
bool ReadFloats(const tinygltf::Model& m, int index, int components, uint64_t usedVertices,
                std::vector<float>& out, std::string& error);

bool ReadIndices(const tinygltf::Model& m, int index, uint64_t usedIndices,
                 std::vector<uint32_t>& out, std::string& error);

}  // namespace engine::content

namespace engine {
class AnimationClip;
}  // namespace engine

namespace engine::content {

// Readers of one part each, in the engine's frame (gltf_mesh.h says how
// glTF's frame turns into it). nullptr with `error` set when it cannot be used.
Mesh* ReadGltfMeshAt(const tinygltf::Model& m, int mesh, const std::string& name,
                     std::string& error);

// Every node's path of names from the top of the file's node tree ("node N"
// for one without a name) and its parent (-1 at the top); false when a node is
// a child twice or its own ancestor.
struct GltfNodeTree {
    std::vector<std::string> paths;
    std::vector<int> parents;
};
bool ReadGltfNodeTree(const tinygltf::Model& m, GltfNodeTree& out, std::string& error);
// A node's rest placement, converted: from its translation, rotation and
// scale, or from its matrix.
void GltfRestPlacement(const tinygltf::Node& node, glm::vec3& position, glm::quat& rotation,
                       glm::vec3& scale);

Skin* ReadGltfSkinAt(const tinygltf::Model& m, int skin, const GltfNodeTree& tree,
                     const std::string& name, std::string& error);

// `keysUsed` counts the values of the file's animations read so far
// (limits::MAX_ANIMATION_VALUES).
AnimationClip* ReadGltfAnimationAt(const tinygltf::Model& m, int animation,
                                   const GltfNodeTree& tree, const std::string& name,
                                   uint64_t& keysUsed, std::string& error);

}  // namespace engine::content

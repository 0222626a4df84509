#pragma once
// Every part of a glTF 2.0 file a scene can name: its meshes, skins and
// animations (as Mesh, Skin and AnimationClip objects), each with the names a
// reference's "#name" may give it (docs/scene-format.md, "Meshes, skins and
// animations from glTF"). gltf_mesh.h says how glTF's frame becomes the
// engine's; skins and animations turn the same way.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/content/fwd.h"
#include "platform/core/fwd.h"

namespace engine::content {

struct GltfPart {
    Object* object = nullptr;
    // A mesh: the names of the nodes that show it, then its own name; a skin:
    // the names of the nodes it skins, then its own; an animation: its name.
    std::vector<std::string> names;
};

struct GltfFile {
    std::vector<GltfPart> meshes, skins, animations;
    // Destroys every part still held (nullptr entries are skipped).
    void DestroyAll();
};

// The objects are named "<name>#<part name>" (the first part of each kind:
// `name`). False with `error` set, and nothing made, when the file cannot be
// used: not glTF, a part that does not read, a skin of more joints than a
// palette holds, a skinned mesh without joints and weights or with a joint its
// skin lacks, or a file with no mesh, skin or animation at all.
bool ReadGltfFile(const ContentRoot& root, const std::filesystem::path& path,
                  const std::string& name, GltfFile& out, std::string& error);

}  // namespace engine::content

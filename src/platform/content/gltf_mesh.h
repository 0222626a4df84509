#pragma once
// Meshes from glTF 2.0 files (.gltf with embedded or neighbouring buffers, or
// .glb), through tinygltf. Each triangle primitive of a mesh becomes one
// submesh, their vertices laid end to end; a skinned mesh keeps each vertex's
// joints and weights (JOINTS_0, WEIGHTS_0: weights scaled to sum to 1), and a
// mesh's morph targets (POSITION and NORMAL offsets) become its blend shapes,
// with the mesh's weights as their defaults. Materials and images are not
// read. gltf_file.h reads the other parts of a file: skins and animations.
//
// glTF is right-handed (+y up, +z forward, -x right) with texture row 0 at the
// top; the engine is left-handed with uv (0, 0) at the bottom left. So x is
// negated (positions, normals and morph target offsets), every triangle's
// winding is reversed and v becomes 1 - v.
//
// Buffer files are read only inside the content root.
#include <filesystem>
#include <string>

#include "platform/content/fwd.h"
#include "platform/render/fwd.h"

namespace engine::content {

// The file's first mesh; nullptr with `error` set when the file cannot be used.
Mesh* ReadGltfMesh(const ContentRoot& root, const std::filesystem::path& path,
                   const std::string& name, std::string& error);

}  // namespace engine::content

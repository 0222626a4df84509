#pragma once
// Meshes from glTF 2.0 files (.gltf with embedded or neighbouring buffers, or
// .glb), through tinygltf. The file's first mesh is taken; each of its triangle
// primitives becomes one submesh, their vertices laid end to end. Node
// transforms, materials, skins and images are not read.
//
// glTF is right-handed (+y up, +z forward, -x right) with texture row 0 at the
// top; the engine is left-handed with uv (0, 0) at the bottom left. So x is
// negated (positions and normals), every triangle's winding is reversed and v
// becomes 1 - v.
//
// Buffer files are read only inside the content root.
#include <filesystem>
#include <string>

namespace engine {
class Mesh;
}

namespace engine::content {

class ContentRoot;

// nullptr with `error` set when the file cannot be used.
Mesh* ReadGltfMesh(const ContentRoot& root, const std::filesystem::path& path,
                   const std::string& name, std::string& error);

}  // namespace engine::content

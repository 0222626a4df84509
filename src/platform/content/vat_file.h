#pragma once
// Vertex animation files (docs/vat-format.md): an OpenEXR image of float
// positions, one row per frame and one texel per vertex, each position
// relative to the animation's bounding box (0 at its minimum, 1 at its
// maximum), and a JSON sidecar beside it (same name, ".json") with the frame
// count, the vertex count, the frame rate and the box.
#include <filesystem>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/fwd.h"
#include "platform/render/image.h"

namespace engine::content {

struct VatInfo {
    int frameCount = 0;
    int vertexCount = 0;
    float fps = 30.0f;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    // The mesh's triangles, three vertex numbers each; may be empty when the
    // mesh comes from elsewhere.
    std::vector<uint32_t> indices;
};

struct VatAnimation {
    VatInfo info;
    Texture* positions = nullptr;  // RGBA32F, vertexCount x frameCount
    // With the sidecar's triangles: the mesh in its first frame's pose (the
    // shader moves every vertex by its number, so the count is what matters).
    Mesh* mesh = nullptr;
};

// The sidecar's path for an EXR path: "bird.exr" -> "bird.json".
std::filesystem::path VatSidecarPath(const std::filesystem::path& exr);

// Writes the EXR (R, G, B, A as 32-bit floats) and its sidecar. `positions`
// must be info.vertexCount x info.frameCount; an EngineError otherwise, or
// when a file cannot be written.
void WriteVatFiles(const std::filesystem::path& exr, const FloatImage& positions,
                   const VatInfo& info);

// Reads both files into a float texture on the current device. A missing or
// truncated file, a sidecar without its fields, zero frames or vertices, or
// an image whose size is not vertices x frames is a ContentError naming the
// file and the reason; nothing is made then.
VatAnimation LoadVatFiles(const std::filesystem::path& exr);

// A ContentError when the mesh's vertex count is not the animation's.
void CheckVatMesh(const VatAnimation& animation, const Mesh& mesh,
                  const std::filesystem::path& exr);

}  // namespace engine::content

#pragma once
// Full-screen copies and instanced draws, on the device of the current World.
#include "platform/core/engine.h"
#include "platform/render/fwd.h"

namespace engine {

struct Bounds {
    glm::vec3 center{0.0f}, size{1.0f};
};

// How an indirect draw takes part in the frame beyond its picture: whether it
// casts and receives shadows, and the render layer it is submitted on. Shadow
// passes read the two flags; the scene pass draws every layer.
struct IndirectDrawOptions {
    bool castShadows = true;
    bool receiveShadows = true;
    int layer = 0;
};

struct Graphics {
    // A plain copy: no material.
    static void Blit(Texture* source, RenderTexture* destination);
    // Through `material`, with `source` bound as "_MainTex": all passes in order
    // when pass is -1, else that one pass.
    static void Blit(Texture* source, RenderTexture* destination, Material* material,
                     int pass = -1);
    // One draw of `instanceCount` copies of the mesh, the count and ranges read
    // from an indirect-arguments buffer (index count, instance count, start index,
    // base vertex, start instance) at byte offset `argsOffset`.
    static void DrawMeshInstancedIndirect(Mesh* mesh, int submesh, Material* material,
                                          const Bounds& bounds, ComputeBuffer* args,
                                          int argsOffset = 0,
                                          const IndirectDrawOptions& options = {});
};

}  // namespace engine

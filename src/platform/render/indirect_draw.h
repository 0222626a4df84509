#pragma once
// One Graphics::DrawMeshInstancedIndirect as the frame renderer queues it for
// the frame's passes (the shadow map's and the scene's).
#include "platform/core/engine.h"
#include "platform/render/fwd.h"
#include "platform/render/graphics.h"

namespace engine {

struct IndirectDraw {
    Ref<Mesh> mesh;
    int submesh = 0;
    Ref<Material> material;
    Bounds bounds;
    Ref<ComputeBuffer> args;
    int argsOffset = 0;
    IndirectDrawOptions options;
};

}  // namespace engine

#pragma once
// Checks of an indirect instanced draw against its mesh, so that arguments that
// would read outside the mesh's indices or vertices end the step with an engine
// error instead of reaching the GPU.
#include "platform/render/fwd.h"

namespace engine::render {

// The five arguments at `argsOffset`: index count, instance count, start index,
// base vertex, start instance. Throws MissingReferenceError for a missing mesh,
// material, shader or buffer (or a released one), OutOfRangeError for a
// submesh, offset or index range outside what exists, EngineError for a start
// instance other than 0 (GL ES draws from instance 0).
void CheckIndirectDraw(Mesh* mesh, int submesh, Material* material, ComputeBuffer* args,
                       int argsOffset);

}  // namespace engine::render

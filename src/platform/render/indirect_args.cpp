/*
 * Validates the argument words of an indirect draw on the CPU, using the buffer's data and the
 * mesh's own arrays. Objects are checked first, then the offset, then the index range, and last
 * the vertices those indices reach. Each step relies on the ones before it, so the order matters.
 */
#include "platform/render/indirect_args.h"

#include <algorithm>

#include "platform/render/compute_buffer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace engine::render {

void CheckIndirectDraw(Mesh* mesh, int submesh, Material* material, ComputeBuffer* args,
                       int argsOffset) {
    const std::string what = "Graphics.DrawMeshInstancedIndirect";
    if (!mesh || mesh->isDestroyed()) throw MissingReferenceError(what + ": the mesh is missing");
    if (!material || material->isDestroyed())
        throw MissingReferenceError(what + ": the material is missing");
    if (!material->shader)
        throw MissingReferenceError(what + ": material '" + material->name + "' has no shader");
    if (!args || args->isDestroyed())
        throw MissingReferenceError(what + ": the arguments buffer is missing");
    if (args->isReleased())
        throw MissingReferenceError(what + ": the arguments buffer was released");
    const std::vector<uint32_t>& indices =
        mesh->GetIndices(submesh);  // OutOfRangeError for a bad submesh
    const long bytes = static_cast<long>(args->count()) * args->stride();
    // All five words must fit: in a 40-byte buffer offset 20 passes, while 24 would end at byte 44
    // and throws.
    if (argsOffset < 0 || argsOffset % 4 != 0 || argsOffset + INDIRECT_ARGS_BYTES > bytes)
        throw OutOfRangeError(what + ": arguments at byte " + std::to_string(argsOffset) +
                              " of a buffer of " + std::to_string(bytes) +
                              " bytes (5 words at a multiple of 4 are needed)");
    const std::vector<uint32_t>& data = args->data();
    // Converts bytes to words: offset 20 gives 5, so the index count is data[5] and the start
    // index data[7].
    const size_t o = static_cast<size_t>(argsOffset) / 4;
    // Held in 64 bits so that start + count cannot wrap around and slip under the size check.
    const uint64_t count = data[o], start = data[o + 2];
    // The base vertex is signed: a word of 0xFFFFFFFF means -1.
    const auto baseVertex = static_cast<int32_t>(data[o + 3]);
    if (data[o + 4] != 0)
        throw EngineError(what + ": start instance " + std::to_string(data[o + 4]) +
                          " is not supported (instances are drawn from 0)");
    if (start + count > indices.size())
        throw OutOfRangeError(what + ": indices " + std::to_string(start) + " to " +
                              std::to_string(start + count) + " of submesh " +
                              std::to_string(submesh) + " of mesh '" + mesh->name +
                              "', which has " + std::to_string(indices.size()));
    // An empty range has no smallest element, and dereferencing the result of min_element would be
    // invalid.
    if (count == 0) return;
    const auto first = indices.begin() + static_cast<long>(start);
    // Signed 64-bit sums keep a negative base vertex from wrapping. If the highest index is 3 and
    // the base vertex 2, vertex 5 is reached, so the mesh needs at least 6 vertices.
    const int64_t lowest =
        *std::min_element(first, first + static_cast<long>(count)) + int64_t{baseVertex};
    const int64_t highest =
        *std::max_element(first, first + static_cast<long>(count)) + int64_t{baseVertex};
    if (lowest < 0 || highest >= static_cast<int64_t>(mesh->vertices().size()))
        throw OutOfRangeError(what + ": base vertex " + std::to_string(baseVertex) +
                              " takes the indices of mesh '" + mesh->name + "' outside its " +
                              std::to_string(mesh->vertices().size()) + " vertices");
}

}  // namespace engine::render

/*
 * Compares a mesh's vertex count with the width of a float texture, returning an empty string when
 * they agree and otherwise a message with both counts. Textures that are not float pass unchecked.
 */
#include "platform/render/vertex_animation_fit.h"

#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace engine {

std::string VertexAnimationMisfit(const Mesh& mesh, const Texture& positions) {
    if (!positions.isFloat()) return "";
    const size_t vertices = mesh.vertices().size();
    if (vertices == static_cast<size_t>(positions.width())) return "";
    return "the vertex animation '" + positions.name + "' is baked for " +
           std::to_string(positions.width()) + " vertices, but mesh '" + mesh.name + "' has " +
           std::to_string(vertices) + " (each vertex is moved by its number)";
}

}  // namespace engine

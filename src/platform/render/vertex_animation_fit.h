#pragma once
// A vertex animation texture (float positions, one column per vertex, one row
// per frame: docs/vat-format.md) moves each vertex of a mesh by its number,
// so it fits only a mesh of as many vertices as it has columns. Readers of
// authored content ask this where a mesh meets such a texture (a VATLoader,
// a MeshRenderer whose material reads "_PositionTex") and refuse the file.
#include <string>

#include "platform/render/fwd.h"

namespace engine {

// The texture property a vertex animation shader reads its positions from.
inline constexpr const char* VERTEX_ANIMATION_TEXTURE = "_PositionTex";

// "" when `positions` fits `mesh` or is no vertex animation (not a float
// texture); else the reason, naming both.
std::string VertexAnimationMisfit(const Mesh& mesh, const Texture& positions);

}  // namespace engine

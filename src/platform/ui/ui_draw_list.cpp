/*
 * Collects quads as vertices, indices and batches, where a batch is a run of neighbouring quads
 * with the same source. Text quads arrive with texture coordinates in atlas pixels, and Finalize
 * divides them by the picture's size once the glyphs are baked. Rectangles without an atlas keep
 * the coordinates they were given.
 */
#include "platform/ui/ui_draw_list.h"

namespace engine {

void UIDrawList::AddQuad(const glm::vec2 (&corners)[4], const glm::vec2 (&uv)[4],
                         const Color& color, const UISource& source) {
    const auto base = static_cast<uint32_t>(_vertices.size());
    const glm::vec4 c{color.r, color.g, color.b, color.a};
    for (int i = 0; i < 4; ++i) _vertices.push_back({corners[i], uv[i], c});
    // Only the last batch is compared, which preserves draw order: sources A, A, B, A make three
    // batches, not two.
    if (_batches.empty() || !(_batches.back().source == source))
        _batches.push_back({source, static_cast<uint32_t>(_indices.size()), 0});
    // Two triangles share the diagonal from corner 0 to corner 2. With base 8 the indices are 8,
    // 9, 10 and 8, 10, 11.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(base + i);
    _batches.back().indexCount += 6;
}

void UIDrawList::AddRect(const Rect& screen, const Rect& uv, const Color& color,
                         const UISource& source, const UITransform& placement) {
    // The third component of 1 lets the placement's translation take effect.
    auto place = [&](float x, float y) { return glm::vec2(placement * glm::vec3(x, y, 1.0f)); };
    const glm::vec2 corners[4] = {
        place(screen.xMin(), screen.yMin()), place(screen.xMax(), screen.yMin()),
        place(screen.xMax(), screen.yMax()), place(screen.xMin(), screen.yMax())};
    const glm::vec2 uvs[4] = {{uv.xMin(), uv.yMin()},
                              {uv.xMax(), uv.yMin()},
                              {uv.xMax(), uv.yMax()},
                              {uv.xMin(), uv.yMax()}};
    AddQuad(corners, uvs, color, source);
}

void UIDrawList::AddText(const TextLayout& layout, const GlyphAtlas& atlas, const Color& color,
                         const UITransform& placement) {
    UISource source;
    source.atlas = &atlas;
    for (const GlyphQuad& q : layout.quads) AddRect(q.screen, q.atlas, color, source, placement);
}

void UIDrawList::Finalize() {
    for (const UIBatch& b : _batches) {
        if (!b.source.atlas) continue;
        const glm::vec2 size(static_cast<float>(b.source.atlas->image().width),
                             static_cast<float>(b.source.atlas->image().height));
        // Every vertex of a batch is reached through its four-vertex quads; the
        // indices of a quad start at its first vertex.
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; i += 6) {
            const uint32_t v = _indices[i];
            // Vertices from an earlier Finalize are already divided; doing it again would shrink
            // their coordinates towards zero.
            if (v < _finalizedVertices) continue;
            for (uint32_t k = 0; k < 4; ++k) _vertices[v + k].uv /= size;
        }
    }
    _finalizedVertices = _vertices.size();
}

void UIDrawList::Clear() {
    _vertices.clear();
    _indices.clear();
    _batches.clear();
    // Without this reset, new vertices below the old count would be skipped by Finalize and keep
    // pixel coordinates.
    _finalizedVertices = 0;
}

}  // namespace engine

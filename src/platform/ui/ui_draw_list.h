#pragma once
// UIDrawList: the UI of one frame as textured, tinted quads in screen pixels
// (top-left origin), two triangles each, in draw order. Consecutive quads that
// show the same picture share a batch, which the painter draws at once.
//
// Texture coordinates run over the picture as an Image stores it: (0,0) is the
// top-left of row 0, (1,1) the bottom-right of the last row.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/render/fwd.h"
#include "platform/ui/rect.h"
#include "platform/ui/text_layout.h"

namespace engine {

struct UIVertex {
    glm::vec2 position;  // screen pixels
    glm::vec2 uv;
    glm::vec4 color;
};

// What a batch samples: a sprite texture, a glyph atlas, or neither (plain
// white, so the quad shows its colour).
struct UISource {
    Ref<Texture> sprite;
    const GlyphAtlas* atlas = nullptr;
    bool IsPlain() const { return !atlas && sprite.IsEmpty(); }
    friend bool operator==(const UISource& a, const UISource& b) {
        return a.atlas == b.atlas && a.sprite == b.sprite;
    }
};

struct UIBatch {
    UISource source;
    uint32_t firstIndex = 0, indexCount = 0;
};

// A 2D placement in screen pixels (column vectors: p' = m * (x, y, 1)).
using UITransform = glm::mat3;

class UIDrawList {
  public:
    // Corners in order top-left, top-right, bottom-right, bottom-left, each
    // already placed; `uv` is the picture's part shown, same corner order.
    void AddQuad(const glm::vec2 (&corners)[4], const glm::vec2 (&uv)[4], const Color& color,
                 const UISource& source);
    void AddRect(const Rect& screen, const Rect& uv, const Color& color, const UISource& source,
                 const UITransform& placement = UITransform(1.0f));
    // The layout's glyphs from `atlas`, tinted by `color`.
    void AddText(const TextLayout& layout, const GlyphAtlas& atlas, const Color& color,
                 const UITransform& placement = UITransform(1.0f));
    // Turns the atlas pixels of the glyph quads added since the last call into
    // texture coordinates. Call it once the text is in: baking new glyphs may
    // have grown an atlas meanwhile.
    void Finalize();
    void Clear();

    const std::vector<UIVertex>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& indices() const { return _indices; }
    const std::vector<UIBatch>& batches() const { return _batches; }
    size_t quadCount() const { return _vertices.size() / 4; }

  private:
    std::vector<UIVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<UIBatch> _batches;
    size_t _finalizedVertices = 0;  // those before it have texture coordinates already
};

}  // namespace engine

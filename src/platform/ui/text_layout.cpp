/*
 * Lays out text in two passes, because a line can be aligned only once its full width is known.
 * The first pass walks the code points and collects pen positions and widths in atlas pixels,
 * baking glyphs as needed. The second scales them by `k`, places the block and its lines in the
 * box, and emits the quads.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/utf8.h"

namespace engine {

namespace {
constexpr int TAB_SPACES = 4;

// The pointer stays valid while later characters are baked, since the atlas allocates each Glyph
// separately.
struct PlacedGlyph {
    const Glyph* glyph;
    float pen;  // atlas pixels from the line's start
};
}  // namespace

TextLayout LayoutText(GlyphAtlas& atlas, float pixelSize, std::string_view utf8, const Rect& box,
                      TextAnchor anchor) {
    TextLayout out;
    // Text of 256 pixels from an atlas of 128 gives 2, and snapping is then off.
    const float k = pixelSize / static_cast<float>(atlas.pixelSize());
    const bool snap = std::abs(k - 1.0f) < 1e-6f;
    const std::u32string text = DecodeUtf8(utf8);

    // Pass 1: pen positions per line, in atlas pixels.
    std::vector<std::vector<PlacedGlyph>> lines(1);
    // Starting with one line means empty text still yields a line, which `out.lines.front()` below
    // relies on.
    std::vector<float> widths(1, 0.0f);
    const Glyph* previous = nullptr;
    for (char32_t c : text) {
        if (c == U'\n') {
            lines.emplace_back();
            widths.push_back(0.0f);
            previous = nullptr;
            continue;
        }
        // Dropped so that "\r\n" breaks the line once and adds no glyph.
        if (c == U'\r') continue;
        float& pen = widths.back();
        if (c == U'\t') {
            pen += atlas.Get(U' ').advance * TAB_SPACES;
            previous = nullptr;
            continue;
        }
        const Glyph& g = atlas.Get(c);
        if (previous) pen += atlas.Kerning(*previous, g);
        // A blank glyph such as the space gets no quad but still moves the pen.
        if (g.width > 0) lines.back().push_back({&g, pen});
        pen += g.advance;
        previous = &g;
    }

    // Pass 2: align the block and each line in the box, and emit quads.
    const glm::vec2 f = AnchorFraction(anchor);
    const float lineHeight = atlas.lineHeight() * k;
    const float ascent = atlas.ascent() * k;
    // The last line adds only ascent minus descent: three lines of height 20, ascent 15 and
    // descent -4 make 2 * 20 + 19 = 59.
    const float blockHeight =
        static_cast<float>(lines.size() - 1) * lineHeight + (atlas.ascent() - atlas.descent()) * k;
    // Text taller than the box makes the free space negative, so a middle anchor overflows equally
    // above and below.
    float top = box.y + (box.height - blockHeight) * f.y;
    if (snap) top = std::round(top);
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLine line;
        line.width = widths[i] * k;
        line.x = box.x + (box.width - line.width) * f.x;
        line.baseline = top + ascent + static_cast<float>(i) * lineHeight;
        if (snap) line.x = std::round(line.x), line.baseline = std::round(line.baseline);
        line.firstQuad = out.quads.size();
        for (const PlacedGlyph& p : lines[i]) {
            const Glyph& g = *p.glyph;
            float x = line.x + p.pen * k;
            if (snap) x = std::round(x);
            GlyphQuad q;
            q.screen = {x + static_cast<float>(g.xOffset) * k,
                        line.baseline + static_cast<float>(g.yOffset) * k,
                        static_cast<float>(g.width) * k, static_cast<float>(g.height) * k};
            q.atlas = {static_cast<float>(g.atlasX), static_cast<float>(g.atlasY),
                       static_cast<float>(g.width), static_cast<float>(g.height)};
            out.quads.push_back(q);
        }
        line.quadCount = out.quads.size() - line.firstQuad;
        out.lines.push_back(line);
    }
    float left = out.lines.front().x, right = left;
    for (const TextLine& l : out.lines)
        left = std::min(left, l.x), right = std::max(right, l.x + l.width);
    out.bounds = {left, top, right - left, blockHeight};
    return out;
}

}  // namespace engine

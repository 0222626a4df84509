#pragma once
// Text layout: UTF-8 text set in a box at a pixel size, one line per '\n'
// (no wrapping), each line aligned by the anchor, kerned glyph by glyph. The
// result is a list of glyph quads in screen pixels (top-left origin) with the
// part of the atlas picture each one shows.
#include <string_view>
#include <vector>

#include "platform/ui/glyph_atlas.h"
#include "platform/ui/rect.h"
#include "platform/ui/text_anchor.h"

namespace engine {

struct GlyphQuad {
    Rect screen;  // pixels, top-left origin
    Rect atlas;   // pixels of the atlas picture
};

struct TextLine {
    size_t firstQuad = 0, quadCount = 0;
    float x = 0;         // left end of the line's pen run
    float baseline = 0;  // y of the baseline
    float width = 0;     // advance width, kerning included
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<TextLine> lines;
    // The lines' advance boxes together: from the first line's ascent to the last
    // line's descent, as wide as the widest line.
    Rect bounds;
};

// `pixelSize` may exceed the atlas's size: the layout then magnifies its metrics
// and quads. At the atlas's own size glyphs land on whole pixels, for crisp text.
TextLayout LayoutText(GlyphAtlas& atlas, float pixelSize, std::string_view utf8, const Rect& box,
                      TextAnchor anchor);

}  // namespace engine

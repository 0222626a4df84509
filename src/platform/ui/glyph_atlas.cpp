/*
 * Bakes glyphs on demand and packs their bitmaps into one picture that can grow. Get maps a code
 * point to a glyph index, and Bake measures, places, renders and stores that glyph the first time
 * the index is seen. Place fills shelves from left to right and from the top down, doubling the
 * picture's height when a new glyph does not fit. Growth changes the picture's size but moves no
 * glyph, so pixel positions in a Glyph stay right while coordinates divided by an earlier height
 * do not.
 */
#include "platform/ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/errors.h"

namespace engine {

namespace {
constexpr int PADDING = 1;  // empty pixels around each glyph, so filtering never bleeds

// Gives 1 for anything up to 1, and returns exact powers unchanged.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}
}  // namespace

GlyphAtlas::GlyphAtlas(std::shared_ptr<const FontFace> face, int pixelSize)
    : _face(std::move(face)), _pixelSize(std::clamp(pixelSize, 1, MAX_PIXEL_SIZE)) {
    _scale = _face->ScaleForEm(static_cast<float>(_pixelSize));
    _ascent = static_cast<float>(_face->ascent()) * _scale;
    _descent = static_cast<float>(_face->descent()) * _scale;
    _lineHeight =
        static_cast<float>(_face->ascent() - _face->descent() + _face->lineGap()) * _scale;
    // Roughly eight ems across: size 13 asks for 104, rounds to 128 and is raised to 256, while
    // size 48 asks for 384 and gets 512.
    const int width = std::clamp(NextPowerOfTwo(_pixelSize * 8), 256, 1024);
    _image = Image(width, 64);
    // White everywhere, coverage in alpha: filtering at a glyph's edge then mixes
    // only alpha, never darkens the tint.
    for (size_t i = 0; i < _image.rgba.size(); i += 4)
        _image.rgba[i] = _image.rgba[i + 1] = _image.rgba[i + 2] = 255;
    for (char32_t c = FIRST_PRINTABLE; c <= LAST_PRINTABLE; ++c) Get(c);
}

const Glyph& GlyphAtlas::Get(char32_t codepoint) {
    if (auto it = _byCodepoint.find(codepoint); it != _byCodepoint.end()) return *it->second;
    const Glyph& g = Bake(_face->GlyphIndex(codepoint));
    // The pointer stays good when either map rehashes, because _byIndex owns each Glyph through a
    // unique_ptr. Code points with the same glyph index share one record.
    _byCodepoint.emplace(codepoint, &g);
    return g;
}

const Glyph& GlyphAtlas::Bake(int glyphIndex) {
    if (auto it = _byIndex.find(glyphIndex); it != _byIndex.end()) return *it->second;
    auto g = std::make_unique<Glyph>();
    g->glyphIndex = glyphIndex;
    g->advance = static_cast<float>(_face->GlyphAdvance(glyphIndex)) * _scale;
    const FontFace::BitmapBox box = _face->GlyphBox(glyphIndex, _scale);
    g->xOffset = box.x0;
    g->yOffset = box.y0;
    // A glyph with an empty box, as a space normally has, keeps only its advance: it takes no room
    // and leaves the version alone.
    if (box.width() > 0 && box.height() > 0) {
        g->width = box.width();
        g->height = box.height();
        // Must come before the pixel writes, since it may replace _image with a taller one.
        Place(g->width, g->height, g->atlasX, g->atlasY);
        std::vector<uint8_t> coverage(size_t(g->width) * g->height, 0);
        _face->RenderGlyph(glyphIndex, _scale, box, coverage.data(), g->width);
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x)
                _image.at(g->atlasX + x, g->atlasY + y)[3] = coverage[size_t(y) * g->width + x];
        ++_version;
    }
    const Glyph& ref = *g;
    _byIndex.emplace(glyphIndex, std::move(g));
    return ref;
}

void GlyphAtlas::Place(int w, int h, int& x, int& y) {
    // Each glyph reserves the gap on its right and below; the left and top gaps come from the
    // offset added at the end. A 10 pixel wide glyph at shelf start covers columns 1 to 10, and
    // the next starts at 12.
    const int pw = w + PADDING, ph = h + PADDING;
    if (pw + PADDING > _image.width)
        throw EngineError("glyph atlas: a glyph of " + std::to_string(w) +
                          " pixels is wider than the atlas");
    if (_shelfX + pw + PADDING > _image.width) {
        _shelfY += _shelfHeight;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    const int needed = _shelfY + ph + PADDING;
    if (needed > _image.height) {
        int height = _image.height;
        while (height < needed) height *= 2;
        if (height > MAX_HEIGHT)
            throw EngineError("glyph atlas of size " + std::to_string(_pixelSize) + " is full (" +
                              std::to_string(_byIndex.size()) + " glyphs)");
        // Rows run from the top, so the grown picture keeps every placed glyph.
        Image grown(_image.width, height);
        std::memcpy(grown.rgba.data(), _image.rgba.data(), _image.rgba.size());
        for (size_t i = _image.rgba.size(); i < grown.rgba.size(); i += 4)
            grown.rgba[i] = grown.rgba[i + 1] = grown.rgba[i + 2] = 255;
        _image = std::move(grown);
    }
    x = _shelfX + PADDING;
    y = _shelfY + PADDING;
    _shelfX += pw;
    _shelfHeight = std::max(_shelfHeight, ph);
}

float GlyphAtlas::Kerning(const Glyph& left, const Glyph& right) const {
    // The left glyph fills the high 32 bits, so the pairs (3, 5) and (5, 3) get separate entries.
    const uint64_t key = (uint64_t(uint32_t(left.glyphIndex)) << 32) | uint32_t(right.glyphIndex);
    if (auto it = _kerning.find(key); it != _kerning.end()) return it->second;
    const float k =
        static_cast<float>(_face->KernAdvance(left.glyphIndex, right.glyphIndex)) * _scale;
    _kerning.emplace(key, k);
    return k;
}

}  // namespace engine

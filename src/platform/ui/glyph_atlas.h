#pragma once
// GlyphAtlas: the glyphs of one face baked at one pixel size into a single
// picture (white, coverage in alpha), packed in rows. Printable ASCII is baked
// up front; any other character is baked the first time text asks for it, and
// `version()` tells the texture that mirrors the picture to upload it again.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/image.h"
#include "platform/ui/font_face.h"

namespace engine {

struct Glyph {
    int glyphIndex = 0;
    int atlasX = 0, atlasY = 0, width = 0, height = 0;  // pixels of the atlas picture
    int xOffset = 0, yOffset = 0;  // from the pen on the baseline to the bitmap's top-left, y down
    float advance = 0;             // pixels
};

class GlyphAtlas {
  public:
    // Sizes above this are drawn from the atlas of this size, magnified: glyph
    // pictures grow with the square of the size, and a few hundred large glyphs
    // would otherwise outgrow any texture.
    static constexpr int MAX_PIXEL_SIZE = 128;
    static constexpr int MAX_HEIGHT = 4096;
    static constexpr char32_t FIRST_PRINTABLE = 0x20, LAST_PRINTABLE = 0x7E;

    GlyphAtlas(std::shared_ptr<const FontFace> face, int pixelSize);

    const FontFace& face() const { return *_face; }
    int pixelSize() const { return _pixelSize; }
    // Pixels; descent is negative.
    float ascent() const { return _ascent; }
    float descent() const { return _descent; }
    // Baseline to baseline.
    float lineHeight() const { return _lineHeight; }

    // The glyph of a code point, baked on first use; code points the face lacks
    // share its missing-glyph mark. Throws EngineError when the atlas is full.
    const Glyph& Get(char32_t codepoint);
    bool IsBaked(char32_t codepoint) const { return _byCodepoint.count(codepoint) != 0; }
    // Pixels to add between two glyphs.
    float Kerning(const Glyph& left, const Glyph& right) const;

    const Image& image() const { return _image; }
    uint64_t version() const { return _version; }

  private:
    const Glyph& Bake(int glyphIndex);
    void Place(int w, int h, int& x, int& y);

    std::shared_ptr<const FontFace> _face;
    int _pixelSize;
    float _scale, _ascent, _descent, _lineHeight;
    Image _image;
    uint64_t _version = 1;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    std::unordered_map<char32_t, const Glyph*> _byCodepoint;
    std::unordered_map<int, std::unique_ptr<Glyph>> _byIndex;
    mutable std::unordered_map<uint64_t, float> _kerning;
};

}  // namespace engine

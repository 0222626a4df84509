#pragma once
// FontFace: a TrueType font file, read once and shared by every World (it never
// changes after loading). It answers the questions text layout and glyph baking
// ask: glyph indices, metrics, kerning, and glyph coverage bitmaps.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FontFace {
  public:
    // The system's default face: DejaVu Sans, or else the first .ttf file (in name
    // order) under /usr/share/fonts. Throws EngineError naming the paths tried.
    static std::shared_ptr<const FontFace> Default();
    // The path of `preferred` when it exists, else the first .ttf under
    // `searchRoot`; throws EngineError naming both when there is none.
    static std::string FindFontFile(const std::string& preferred, const std::string& searchRoot);
    // Reads and parses a font file; throws EngineError with the path and reason.
    // Faces are cached by path for the life of the process.
    static std::shared_ptr<const FontFace> Load(const std::string& path);

    explicit FontFace(std::string path, std::vector<uint8_t> bytes);  // throws EngineError
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return _path; }
    // Scale from font units to pixels for an em of `pixels` pixels.
    float ScaleForEm(float pixels) const;
    // Font units; descent is negative.
    int ascent() const { return _ascent; }
    int descent() const { return _descent; }
    int lineGap() const { return _lineGap; }
    // 0 (the face's missing-glyph mark) when the face has no glyph for it.
    int GlyphIndex(char32_t codepoint) const;
    // Font units.
    int GlyphAdvance(int glyph) const;
    int KernAdvance(int glyph1, int glyph2) const;

    struct BitmapBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels from the pen on the baseline, y down
        int width() const { return x1 - x0; }
        int height() const { return y1 - y0; }
    };
    BitmapBox GlyphBox(int glyph, float scale) const;
    // Coverage, one byte a pixel, into a `box`-sized area of `out` with `stride`.
    void RenderGlyph(int glyph, float scale, const BitmapBox& box, uint8_t* out, int stride) const;

  private:
    struct Impl;
    std::string _path;
    std::vector<uint8_t> _bytes;
    std::unique_ptr<Impl> _impl;
    int _ascent = 0, _descent = 0, _lineGap = 0;
};

}  // namespace engine

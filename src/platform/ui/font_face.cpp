/*
 * Finds, loads and queries TrueType fonts through stb_truetype. Default chooses a path with
 * FindFontFile and hands it to Load, which returns the cached face or reads and parses the file
 * under the cache mutex. The parsed stbtt_fontinfo points into the face's own byte buffer, so
 * `_bytes` must stay unchanged for as long as the face is queried.
 */
#include "platform/ui/font_face.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/errors.h"
#include "platform/core/whole_file.h"

namespace engine {

namespace {
constexpr const char* DEFAULT_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* SYSTEM_FONT_ROOT = "/usr/share/fonts";

std::mutex g_cacheMutex;
// Callers hold g_cacheMutex while they use the returned map.
std::map<std::string, std::shared_ptr<const FontFace>>& Cache() {
    static std::map<std::string, std::shared_ptr<const FontFace>> cache;
    return cache;
}
}  // namespace

struct FontFace::Impl {
    stbtt_fontinfo info{};
};

FontFace::FontFace(std::string path, std::vector<uint8_t> bytes)
    : _path(std::move(path)), _bytes(std::move(bytes)), _impl(std::make_unique<Impl>()) {
    // stb_truetype reads the header without knowing the buffer's length, so empty input is turned
    // into a failure before the call.
    const int offset = _bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(_bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&_impl->info, _bytes.data(), offset))
        throw EngineError(_path + ": not a TrueType font file");
    stbtt_GetFontVMetrics(&_impl->info, &_ascent, &_descent, &_lineGap);
}

FontFace::~FontFace() = default;

std::string FontFace::FindFontFile(const std::string& preferred, const std::string& searchRoot) {
    namespace fs = std::filesystem;
    // With an error code, a missing or unreadable root ends the walk instead of throwing a
    // filesystem error, and the EngineError below reports an empty result.
    std::error_code ec;
    if (fs::is_regular_file(preferred, ec)) return preferred;
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator
             it(searchRoot, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string ext = p.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ext == ".ttf" && it->is_regular_file(ec)) found.push_back(p.string());
    }
    if (found.empty())
        throw EngineError("no font file: tried " + preferred + " and every .ttf under " +
                          searchRoot);
    // Directory order is unspecified, so the smallest full path makes the choice repeatable:
    // "a/z.ttf" wins over "b/a.ttf".
    return *std::min_element(found.begin(), found.end());
}

std::shared_ptr<const FontFace> FontFace::Default() {
    return Load(FindFontFile(DEFAULT_FONT_FILE, SYSTEM_FONT_ROOT));
}

std::shared_ptr<const FontFace> FontFace::Load(const std::string& path) {
    // Held through reading and parsing, so two threads asking for one path cannot both load it. A
    // failed load throws before the emplace, and a later call tries again.
    std::lock_guard lock(g_cacheMutex);
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string text, error;
    if (!ReadTextFile(path, text, error))
        throw EngineError(path + ": cannot open the font file: " + error);
    auto face =
        std::make_shared<const FontFace>(path, std::vector<uint8_t>(text.begin(), text.end()));
    cache.emplace(path, face);
    return face;
}

// For a face of 2048 units per em, 16 pixels give a scale of 0.0078125.
float FontFace::ScaleForEm(float pixels) const {
    return stbtt_ScaleForMappingEmToPixels(&_impl->info, pixels);
}

int FontFace::GlyphIndex(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint));
}

int FontFace::GlyphAdvance(int glyph) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, glyph, &advance, &bearing);
    return advance;
}

int FontFace::KernAdvance(int glyph1, int glyph2) const {
    return stbtt_GetGlyphKernAdvance(&_impl->info, glyph1, glyph2);
}

FontFace::BitmapBox FontFace::GlyphBox(int glyph, float scale) const {
    BitmapBox b;
    stbtt_GetGlyphBitmapBox(&_impl->info, glyph, scale, scale, &b.x0, &b.y0, &b.x1, &b.y1);
    return b;
}

// `box` must come from GlyphBox with the same glyph and scale, because only its size reaches
// stb_truetype. An empty box, such as a space's, leaves `out` untouched.
void FontFace::RenderGlyph(int glyph, float scale, const BitmapBox& box, uint8_t* out,
                           int stride) const {
    if (box.width() <= 0 || box.height() <= 0) return;
    stbtt_MakeGlyphBitmap(&_impl->info, out, box.width(), box.height(), stride, scale, scale,
                          glyph);
}

}  // namespace engine

/*
 * Tests loading font files and baking their glyphs into an atlas picture. The font tests search
 * and load files in temporary directories and check that errors name the paths involved. The atlas
 * tests ask for characters, then read the picture at the boxes the glyphs report, looking for ink,
 * overlaps and pixels lost when the picture grows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/errors.h"
#include "platform/ui/font_face.h"
#include "platform/ui/glyph_atlas.h"

namespace {

namespace fs = std::filesystem;
using engine::EngineError;
using engine::FontFace;
using engine::GlyphAtlas;

// A directory that lives as long as the object and is removed with all its contents. The process
// id keeps parallel test runs apart, and the counter keeps apart several directories within one
// process.
class TempDir {
  public:
    TempDir()
        : path(fs::temp_directory_path() /
               ("vz_font_" + std::to_string(::getpid()) + "_" + std::to_string(++n))) {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;

  private:
    static inline int n = 0;
};

// Gives the message of the EngineError that f throws, or "" when it throws none. The callers
// search the result for a path, so a call that wrongly succeeds fails the test.
std::string ErrorOf(auto&& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e.what();
    }
    return "";
}

TEST(FontFace, DefaultFaceHasMetricsAndGlyphs) {
    auto face = FontFace::Default();
    ASSERT_TRUE(face);
    EXPECT_GT(face->ascent(), 0);
    EXPECT_LT(face->descent(), 0);
    // Index 0 is the glyph a font shows for characters it lacks.
    EXPECT_NE(face->GlyphIndex(U'A'), 0);
    // The same file is read once per process.
    EXPECT_EQ(FontFace::Default(), face);
}

TEST(FontFace, FindsAFallbackFileAndNamesThePathsWhenThereIsNone) {
    TempDir dir;
    fs::create_directories(dir.path / "b");
    fs::create_directories(dir.path / "a");
    // "b" is made and filled first, yet the file in "a" must win, so the result doesn't hang on
    // creation order. The upper-case extension counts as a font and the .txt file doesn't. One
    // byte of content is enough, as the search doesn't parse the files.
    std::ofstream(dir.path / "b" / "Second.ttf") << "x";
    std::ofstream(dir.path / "a" / "First.TTF") << "x";
    std::ofstream(dir.path / "a" / "notes.txt") << "x";
    const std::string missing = (dir.path / "missing.ttf").string();
    EXPECT_EQ(FontFace::FindFontFile(missing, dir.path.string()),
              (dir.path / "a" / "First.TTF").string());

    TempDir empty;
    const std::string message =
        ErrorOf([&] { FontFace::FindFontFile(missing, empty.path.string()); });
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_NE(message.find(empty.path.string()), std::string::npos) << message;
}

TEST(FontFace, LoadNamesTheFileAndTheReason) {
    TempDir dir;
    const std::string bogus = (dir.path / "bogus.ttf").string();
    std::ofstream(bogus) << "this is not a font";
    const std::string gone = (dir.path / "gone.ttf").string();
    // A pipe in a font's place is refused, never read until it ends.
    const std::string pipe = (dir.path / "pipe.ttf").string();
    // Opening a pipe that has no writer for plain reading would block, so a loader that tried it
    // would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct {
        std::string path, reason;
    } cases[] = {{bogus, "not a TrueType font"},
                 {gone, "cannot open"},
                 {pipe, "cannot open the font file: is not a plain file"}};
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { FontFace::Load(c.path); });
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

// Every glyph's pixels lie inside its own box in the picture, and no two boxes
// overlap: the text would otherwise show pieces of its neighbours.
void ExpectGlyphsApart(const std::vector<const engine::Glyph*>& glyphs,
                       const engine::Image& image) {
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const auto& a = *glyphs[i];
        EXPECT_GE(a.atlasX, 0);
        EXPECT_GE(a.atlasY, 0);
        EXPECT_LE(a.atlasX + a.width, image.width);
        EXPECT_LE(a.atlasY + a.height, image.height);
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            const auto& b = *glyphs[j];
            // Two boxes are apart when one ends before the other begins on at least one axis.
            // Boxes that merely touch pass, because the right and bottom edges lie outside the
            // box.
            const bool apart = a.atlasX + a.width <= b.atlasX || b.atlasX + b.width <= a.atlasX ||
                               a.atlasY + a.height <= b.atlasY || b.atlasY + b.height <= a.atlasY;
            EXPECT_TRUE(apart) << "glyphs " << a.glyphIndex << " and " << b.glyphIndex
                               << " overlap";
        }
    }
}

TEST(GlyphAtlas, CoversPrintableAsciiWithInkInEveryVisibleGlyph) {
    for (int size : {8, 13, 50, 128}) {
        GlyphAtlas atlas(FontFace::Default(), size);
        // Taken before any Get, so the check at the end shows that fetching characters that were
        // already baked left the picture as it was.
        const uint64_t version = atlas.version();
        std::vector<const engine::Glyph*> glyphs;
        for (char32_t c = 0x20; c <= 0x7E; ++c) {
            ASSERT_TRUE(atlas.IsBaked(c)) << "size " << size << " char " << char(c);
            const engine::Glyph& g = atlas.Get(c);
            EXPECT_GT(g.advance, 0) << char(c);
            // A space moves the pen but has no picture, so it is left out of the ink and overlap
            // checks.
            if (c == U' ') {
                EXPECT_EQ(g.width, 0);
                continue;
            }
            int ink = 0;
            // Counts the pixels with a non-zero alpha, which is the fourth byte of a pixel.
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    ink += atlas.image().at(g.atlasX + x, g.atlasY + y)[3] > 0;
            EXPECT_GT(ink, 0) << "size " << size << " char " << char(c);
            glyphs.push_back(&g);
        }
        ExpectGlyphsApart(glyphs, atlas.image());
        EXPECT_EQ(atlas.version(), version) << "reading baked glyphs must not change the picture";
    }
}

TEST(GlyphAtlas, BakesOtherCharactersOnDemandAndGrowsWithoutLosingGlyphs) {
    GlyphAtlas atlas(FontFace::Default(), 64);
    // This reference is used again after the atlas has grown, so glyphs must stay where they are
    // in memory while others are added.
    const engine::Glyph& a = atlas.Get(U'A');
    std::vector<uint8_t> before;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            before.push_back(atlas.image().at(a.atlasX + x, a.atlasY + y)[3]);
    const int height = atlas.image().height;
    uint64_t version = atlas.version();

    EXPECT_FALSE(atlas.IsBaked(U'\u015F'));
    atlas.Get(U'\u015F');
    EXPECT_TRUE(atlas.IsBaked(U'\u015F'));
    EXPECT_GT(atlas.version(), version);

    // Enough Latin and Greek letters to outgrow the first picture.
    std::vector<const engine::Glyph*> glyphs{&atlas.Get(U'A')};
    for (char32_t c = 0xC0; c < 0x17F; ++c) glyphs.push_back(&atlas.Get(c));
    for (char32_t c = 0x391; c < 0x3C9; ++c) glyphs.push_back(&atlas.Get(c));
    EXPECT_GT(atlas.image().height, height);
    std::vector<uint8_t> after;
    // Reads the box from the glyph again instead of using remembered coordinates: the letter may
    // move within the picture, but its pixels must stay the same.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            after.push_back(atlas.image().at(a.atlasX + x, a.atlasY + y)[3]);
    EXPECT_EQ(after, before);
    // Sorting brings equal pointers together so that unique can drop them. A glyph listed twice
    // would be reported as overlapping itself.
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    std::erase_if(glyphs, [](const engine::Glyph* g) { return g->width == 0; });
    ExpectGlyphsApart(glyphs, atlas.image());

    // A character the face lacks shows its missing-glyph mark, not nothing.
    const engine::Glyph& missing = atlas.Get(U'\u4E2D');
    EXPECT_EQ(missing.glyphIndex, 0);
    EXPECT_GT(missing.advance, 0);
}

}  // namespace

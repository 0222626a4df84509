/*
 * Draws UTF-8 text into a BGRA picture by rendering each glyph's coverage and blending it over the
 * pixels. Text is decoded to code points and split into lines. A line is measured with the same
 * kerning and advance sums that later move the pen, so centring by the measured width matches what
 * is drawn. Sizes arrive as an em in pixels and are turned into the face's scale, which every
 * metric is multiplied by.
 */
#include "common/text_painter.h"

#include <algorithm>
#include <vector>

#include "platform/core/utf8.h"
#include "platform/ui/font_face.h"

namespace slopetools {

namespace {
// The views point into `text`, so that string must outlive them. The result has at least one
// entry: empty text gives one empty line, and "a\n" gives "a" and "".
std::vector<std::u32string_view> SplitLines(const std::u32string& text) {
    std::vector<std::u32string_view> lines;
    std::u32string_view rest(text);
    while (true) {
        const size_t nl = rest.find(U'\n');
        lines.push_back(rest.substr(0, nl));
        if (nl == std::u32string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return lines;
}
}  // namespace

std::string BoldFontFile() {
    return engine::FontFace::FindFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                          "/usr/share/fonts");
}

TextPainter::TextPainter(const std::string& fontFile)
    : _face(fontFile.empty() ? engine::FontFace::Default() : engine::FontFace::Load(fontFile)) {}

// Kerning applies only between neighbours, so -1 marks that no glyph has come before.
float TextPainter::LineWidth(std::u32string_view line, float scale) const {
    float width = 0;
    int previous = -1;
    for (char32_t c : line) {
        const int glyph = _face->GlyphIndex(c);
        if (previous >= 0) width += _face->KernAdvance(previous, glyph) * scale;
        width += _face->GlyphAdvance(glyph) * scale;
        previous = glyph;
    }
    return width;
}

float TextPainter::Measure(std::string_view utf8, float pixelSize) const {
    const std::u32string text = engine::DecodeUtf8(utf8);
    const float scale = _face->ScaleForEm(pixelSize);
    float widest = 0;
    for (std::u32string_view line : SplitLines(text))
        widest = std::max(widest, LineWidth(line, scale));
    return widest;
}

void TextPainter::DrawCentred(cv::Mat& bgra, std::string_view utf8, float pixelSize,
                              cv::Point2f centre, cv::Scalar colour) const {
    const std::u32string text = engine::DecodeUtf8(utf8);
    const float scale = _face->ScaleForEm(pixelSize);
    const float ascent = _face->ascent() * scale;
    const float descent = _face->descent() * scale;  // negative
    const float lineHeight = (_face->ascent() - _face->descent() + _face->lineGap()) * scale;
    const std::vector<std::u32string_view> lines = SplitLines(text);
    // The gap after the last line is not counted. With ascent 16, descent -4 and gap 2, two lines
    // take 22 + 16 + 4 = 42 pixels; centred on y = 100 the baselines fall at 95 and 117.
    const float blockHeight = lineHeight * float(lines.size() - 1) + ascent - descent;
    float baseline = centre.y - blockHeight / 2 + ascent;
    for (std::u32string_view line : lines) {
        DrawLine(bgra, line, pixelSize, {centre.x - LineWidth(line, scale) / 2, baseline}, colour);
        baseline += lineHeight;
    }
}

void TextPainter::DrawLine(cv::Mat& bgra, std::u32string_view line, float pixelSize,
                           cv::Point2f pen, cv::Scalar colour) const {
    // The rows are read as cv::Vec4b below, so another pixel type would be addressed wrongly.
    CV_Assert(bgra.type() == CV_8UC4);
    const float scale = _face->ScaleForEm(pixelSize);
    std::vector<uint8_t> coverage;
    int previous = -1;
    float x = pen.x;
    for (char32_t c : line) {
        const int glyph = _face->GlyphIndex(c);
        if (previous >= 0) x += _face->KernAdvance(previous, glyph) * scale;
        const engine::FontFace::BitmapBox box = _face->GlyphBox(glyph, scale);
        if (box.width() > 0 && box.height() > 0) {
            coverage.assign(size_t(box.width()) * box.height(), 0);
            _face->RenderGlyph(glyph, scale, box, coverage.data(), box.width());
            // The pen stays fractional and is rounded per glyph, so rounding errors do not add up
            // along the line.
            const int left = int(std::lround(x)) + box.x0;
            const int top = int(std::lround(pen.y)) + box.y0;
            for (int gy = 0; gy < box.height(); ++gy) {
                const int py = top + gy;
                if (py < 0 || py >= bgra.rows) continue;
                auto* row = bgra.ptr<cv::Vec4b>(py);
                for (int gx = 0; gx < box.width(); ++gx) {
                    const int px = left + gx;
                    if (px < 0 || px >= bgra.cols) continue;
                    // Coverage 51 with an opaque colour gives a = 0.2: a channel of 100 under a
                    // colour of 200 becomes 40 + 80 = 120.
                    const float a = coverage[size_t(gy) * box.width() + gx] / 255.0f *
                                    float(colour[3]) / 255.0f;
                    if (a <= 0) continue;
                    cv::Vec4b& d = row[px];
                    for (int ch = 0; ch < 3; ++ch)
                        d[ch] = cv::saturate_cast<uint8_t>(float(colour[ch]) * a + d[ch] * (1 - a));
                    d[3] = cv::saturate_cast<uint8_t>(255.0f * a + d[3] * (1 - a));
                }
            }
        }
        x += _face->GlyphAdvance(glyph) * scale;
        previous = glyph;
    }
}

}  // namespace slopetools

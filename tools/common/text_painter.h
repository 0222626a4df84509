#pragma once
// Sets text into OpenCV pictures with the engine's font (DejaVu Sans through
// FontFace), so that the artwork uses the same face as the app's own UI text.
// Pictures are 8-bit BGRA (as cv::imwrite takes them); text is blended over
// whatever is there, alpha included, so it works on transparent artwork too.
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <string_view>

namespace engine {
class FontFace;
}

namespace slopetools {

class TextPainter {
  public:
    // `fontFile` empty: the engine's default face.
    explicit TextPainter(const std::string& fontFile = "");

    // Advance width of the widest line, in pixels, at an em of `pixelSize`.
    float Measure(std::string_view utf8, float pixelSize) const;
    // Lines split at '\n', each centred on `centre.x`; the block of lines is
    // centred on `centre.y`. `colour` is (B, G, R, A).
    void DrawCentred(cv::Mat& bgra, std::string_view utf8, float pixelSize, cv::Point2f centre,
                     cv::Scalar colour) const;

  private:
    void DrawLine(cv::Mat& bgra, std::u32string_view line, float pixelSize, cv::Point2f pen,
                  cv::Scalar colour) const;
    float LineWidth(std::u32string_view line, float scale) const;
    std::shared_ptr<const engine::FontFace> _face;
};

// The bold face of the default family (DejaVu Sans Bold), or the default face.
std::string BoldFontFile();

}  // namespace slopetools

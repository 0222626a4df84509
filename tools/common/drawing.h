#pragma once
// Small drawing helpers on OpenCV BGRA pictures for the tools' artwork.
#include <opencv2/core.hpp>

namespace slopetools {

// A filled rectangle with round corners of `radius`, blended over the picture
// (alpha included) with the colour's alpha.
void FillRoundedRect(cv::Mat& bgra, cv::Rect rect, int radius, cv::Scalar colour);
// Its outline, `thickness` pixels wide, drawn opaque.
void StrokeRoundedRect(cv::Mat& bgra, cv::Rect rect, int radius, cv::Scalar colour, int thickness);
// Paints `colour` where the 8-bit `mask` covers (coverage times the colour's
// alpha). Shapes drawn into a mask first keep clean edges on transparent
// pictures, where OpenCV's own anti-aliasing would blend towards black.
void FillMask(cv::Mat& bgra, const cv::Mat& mask, cv::Scalar colour);
// Blends `layer` (BGRA, same size) over `bgra` by the layer's alpha.
void BlendOver(cv::Mat& bgra, const cv::Mat& layer);

}  // namespace slopetools

#include "platform/ar/opencv/luma_input.h"

#include <algorithm>
#include <cmath>

namespace engine::ar {

namespace {

// Limited-range luma to full range: 16 becomes 0, 235 becomes 255, rounded,
// and the codes outside the range clamped.
const cv::Mat& FullRangeTable() {
    static const cv::Mat table = [] {
        cv::Mat t(1, 256, CV_8U);
        for (int y = 0; y < 256; ++y)
            t.at<uint8_t>(y) =
                uint8_t(std::lround(std::clamp((y - 16) * 255.0 / 219.0, 0.0, 255.0)));
        return t;
    }();
    return table;
}

}  // namespace

cv::Mat TrackerGrey(const LumaView& luma) {
    const cv::Mat plane(luma.height, luma.width, CV_8U, const_cast<uint8_t*>(luma.data),
                        size_t(luma.stride));
    cv::Mat grey;
    if (luma.fullRange)
        plane.copyTo(grey);
    else
        cv::LUT(plane, FullRangeTable(), grey);
    return grey;
}

}  // namespace engine::ar

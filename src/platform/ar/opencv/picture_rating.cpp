#include "platform/ar/opencv/picture_rating.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/orb_features.h"

namespace engine::ar {

namespace {

std::string Format(const char* pattern, double value) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

PictureRating RatePicture(const cv::Mat& gray) {
    PictureRating r;
    // Too small to bring to the working size (a side could round to nothing).
    if (std::string small = PictureSizeFault(gray.cols, gray.rows); !small.empty()) {
        r.reasons.push_back(small);
        return r;
    }
    const float scale = float(TARGET_WORKING_SIDE) / float(std::max(gray.cols, gray.rows));
    cv::Mat work;
    cv::resize(gray, work, cv::Size(), scale, scale, cv::INTER_AREA);
    const OrbFeatures f = FrameFeatures(work, 500);
    r.features = int(f.points.size());

    constexpr int GRID = 8;
    bool cells[GRID][GRID] = {};
    for (const cv::Point2f& p : f.points)
        cells[std::clamp(int(p.y * GRID / work.rows), 0, GRID - 1)]
             [std::clamp(int(p.x * GRID / work.cols), 0, GRID - 1)] = true;
    int filled = 0;
    for (auto& row : cells)
        for (bool c : row) filled += c;
    r.spread = filled / double(GRID * GRID);

    // A corner whose best match elsewhere in the picture is close in Hamming
    // distance would be confused with it.
    int twins = 0;
    for (int i = 0; i < f.descriptors.rows; ++i) {
        int best = 256;
        for (int j = 0; j < f.descriptors.rows; ++j) {
            if (i == j || cv::norm(f.points[size_t(i)] - f.points[size_t(j)]) < 8) continue;
            best = std::min(
                best, int(cv::norm(f.descriptors.row(i), f.descriptors.row(j), cv::NORM_HAMMING)));
        }
        twins += best < 40;
    }
    r.repetition = r.features > 0 ? twins / double(r.features) : 0;

    cv::Scalar mean, deviation;
    cv::meanStdDev(work, mean, deviation);
    r.contrast = deviation[0];

    const double count = std::min(1.0, r.features / 400.0);
    const double contrast = std::min(1.0, r.contrast / 50.0);
    const double unique = 1.0 - r.repetition;
    r.score =
        int(std::lround(100 * (0.35 * count + 0.3 * r.spread + 0.2 * unique + 0.15 * contrast) *
                        std::min(1.0, r.features / 60.0)));
    if (count < 1)
        r.reasons.push_back(Format("few corners: %.0f of the 400 a good picture has", r.features));
    if (r.spread < 0.75)
        r.reasons.push_back(Format(
            "corners crowd together: %.0f%% of the picture's 8x8 cells hold some", 100 * r.spread));
    if (r.repetition > 0.15)
        r.reasons.push_back(
            Format("repeated pattern: %.0f%% of the corners have a near twin", 100 * r.repetition));
    if (contrast < 1)
        r.reasons.push_back(
            Format("low contrast: grey levels spread %.0f of the 50 wanted", r.contrast));
    return r;
}

}  // namespace engine::ar

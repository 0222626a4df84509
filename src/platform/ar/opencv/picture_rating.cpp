#include "platform/ar/opencv/picture_rating.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/orb_features.h"
#include "platform/ar/opencv/planar_detector.h"
#include "platform/ar/opencv/simulated_view.h"
#include "platform/ar/opencv/target_database.h"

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
            "plain areas: %.0f%% of the picture's 8x8 cells hold no corner (they give a find "
            "nothing to hold on to)",
            100 * (1 - r.spread)));
    if (r.repetition > 0.15)
        r.reasons.push_back(Format(
            "repeated pattern: %.0f%% of the corners have a near twin elsewhere in the picture "
            "(a find can match the wrong one)",
            100 * r.repetition));
    if (contrast < 1)
        r.reasons.push_back(
            Format("low contrast: grey levels spread %.0f of the 50 wanted", r.contrast));
    return r;
}

}  // namespace engine::ar

namespace engine::ar {

namespace {

constexpr uint64_t RATING_SEED = 0x7a7e;

// Fine texture as walls have it (plaster, brick, foliage in a photo): noise
// of every scale from 10 pixels down to one, the finer the fainter, about
// `amplitude` grey levels at its coarsest.
cv::Mat WallTexture(cv::RNG& rng, cv::Size size, double amplitude) {
    cv::Mat texture(size, CV_32F, cv::Scalar(0)), grid, scaled;
    for (int cells = size.width / 10; cells <= size.width; cells *= 2, amplitude *= 0.8) {
        grid.create(std::max(2, cells * size.height / size.width), cells, CV_32F);
        rng.fill(grid, cv::RNG::NORMAL, 0, 1);
        cv::resize(grid, scaled, size, 0, 0, cv::INTER_LINEAR);
        texture += scaled * amplitude;
    }
    return texture;
}

// A wall of random grey shapes and strokes over a noisy, textured ground:
// corners everywhere, none of them the picture's. The texture matters: a
// real wall's many faint corners compete with the picture's for the frame's
// features, and a picture whose own corners are faint loses there (without
// it, the rating ranked the real-photo benchmark's pictures worse). The
// texture is a part of `texture` (larger than the wall), at random.
cv::Mat ClutterWall(cv::RNG& rng, cv::Size size, const cv::Mat& texture) {
    cv::Mat wall(size, CV_8U, cv::Scalar(rng.uniform(60, 200)));
    for (int i = 0; i < 160; ++i) {
        const cv::Scalar grey(rng.uniform(0, 256));
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int r = rng.uniform(4, 40);
        if (i % 3 == 0) {
            cv::circle(wall, c, r, grey, cv::FILLED, cv::LINE_AA);
        } else if (i % 3 == 1) {
            cv::rectangle(wall, c, c + cv::Point(r, rng.uniform(4, 40)), grey, cv::FILLED);
        } else {
            cv::line(wall, c, c + cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60)), grey,
                     rng.uniform(1, 4), cv::LINE_AA);
        }
    }
    cv::Mat noise(size, CV_8U);
    rng.fill(noise, cv::RNG::NORMAL, 0, 6);
    cv::Mat ground;
    cv::Mat(wall + noise).convertTo(ground, CV_32F);
    ground +=
        texture(cv::Rect(rng.uniform(0, texture.cols - size.width + 1),
                         rng.uniform(0, texture.rows - size.height + 1), size.width, size.height));
    ground.convertTo(wall, CV_8U);
    return wall;
}

// `views` points spread over the view parameters' unit cube as a Latin
// hypercube: each parameter's range cut into `views` equal strata, each
// stratum met once, in a seeded order. Every range is covered evenly by
// few views, where random views bunch up and leave gaps (the score's noise).
std::vector<std::array<double, VIEW_DIMENSIONS>> StratifiedDesign(int views, cv::RNG& rng) {
    std::vector<std::array<double, VIEW_DIMENSIONS>> design(size_t(std::max(0, views)));
    std::vector<int> order(design.size());
    for (size_t d = 0; d < VIEW_DIMENSIONS; ++d) {
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        for (size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[size_t(rng.uniform(0, int(i)))]);
        for (size_t i = 0; i < design.size(); ++i)
            design[i][d] = (order[i] + rng.uniform(0.0, 1.0)) / double(views);
    }
    return design;
}

// The view at `unit`, at least half of the picture in the frame: one that
// shows less is brought towards the middle and made smaller until it does.
SimulatedView ViewOf(const cv::Mat& gray, const std::array<double, VIEW_DIMENSIONS>& unit,
                     cv::Size frame, const cv::Mat& texture, cv::RNG& rng) {
    double at[VIEW_DIMENSIONS];
    std::copy(unit.begin(), unit.end(), at);
    ViewParameters p = ViewParametersAt(at);
    // The cover is another part of the same wall (SimulateView crops and
    // scales each its own way): one wall a view is half the work.
    const cv::Mat wall = ClutterWall(rng, frame, texture), &cover = wall;
    for (int tries = 0;; ++tries) {
        SimulatedView view = SimulateView(gray, wall, cover, p, frame, rng);
        if (view.inView >= 0.5 || tries == 20) return view;
        p.centre = 0.5 * (p.centre + cv::Point2d(0.5, 0.5));
        p.scale *= 0.9;
    }
}

}  // namespace

SimulatedRating RateBySimulation(const cv::Mat& gray, int views) {
    SimulatedRating r;
    TargetDatabase database;
    database.Add("picture", gray, 1.0f);
    database.Build();
    const PlanarDetector detector(database);
    const cv::Size frame(640, 480);
    cv::RNG designRng(RATING_SEED);
    const auto design = StratifiedDesign(views, designRng);
    // One texture twice the frame's size, each wall a part of it: made once,
    // it costs a rating what two walls' own would.
    const cv::Mat texture = WallTexture(designRng, frame * 2, 25);
    std::vector<double> errors;
    double credit = 0;
    for (size_t i = 0; i < design.size(); ++i) {
        // Each view's walls and noise from its own seed: every picture meets
        // the same views, so that scores differ by the pictures alone.
        cv::RNG rng(RATING_SEED + 1 + i);
        const SimulatedView view = ViewOf(gray, design[i], frame, texture, rng);
        ++r.views;
        const std::vector<Detection> found = detector.Find(view.frame);
        if (found.empty()) continue;
        ++r.found;
        const double error =
            MeanCornerError(found.front().homography, view.homography, gray.size());
        errors.push_back(error);
        if (error > 5) continue;
        ++r.within;
        const int inliers = found.front().inliers;
        credit += std::min(1.0, std::log1p(inliers) / std::log1p(double(FULL_INLIERS)));
        r.closeCalls += inliers < FULL_INLIERS;
    }
    if (!errors.empty()) {
        std::nth_element(errors.begin(), errors.begin() + long(errors.size() / 2), errors.end());
        r.medianError = errors[errors.size() / 2];
    }
    r.score = r.views > 0 ? int(std::lround(100.0 * credit / r.views)) : 0;
    return r;
}

}  // namespace engine::ar

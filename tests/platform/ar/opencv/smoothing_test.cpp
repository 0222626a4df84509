#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/ar/opencv/corner_smoother.h"
#include "platform/ar/opencv/one_euro_filter.h"

namespace {

using engine::ar::OneEuroFilter;

// At rest the filter takes out most of the noise; once the signal moves fast
// the cut-off rises and the lag stays small.
TEST(OneEuroFilter, SmoothsNoiseAtRestAndFollowsMotion) {
    std::mt19937 rng(3);
    // Millimetres of noise: what a still picture a metre or two away shows.
    std::normal_distribution<double> noise(0, 0.002);
    OneEuroFilter still(1.0, 40.0), moving(1.0, 40.0);
    double rawSquares = 0, filteredSquares = 0;
    for (int i = 0; i < 300; ++i) {
        const double n = noise(rng);
        const double f = still.Filter(1.0 + n, 1.0 / 30);
        if (i > 30) rawSquares += n * n, filteredSquares += (f - 1.0) * (f - 1.0);
    }
    EXPECT_LT(filteredSquares, rawSquares * 0.25);
    double lag = 0;
    for (int i = 0; i < 60; ++i) lag = 0.5 * i / 30.0 - moving.Filter(0.5 * i / 30.0, 1.0 / 30);
    EXPECT_LT(std::abs(lag), 0.01);  // under 2 frames' motion at 0.5 m/s
}

TEST(OneEuroFilter, FirstSampleAndResetPassUnchanged) {
    OneEuroFilter f(1.0, 0.0);
    EXPECT_DOUBLE_EQ(f.Filter(5.0, 1.0 / 30), 5.0);
    EXPECT_LT(f.Filter(6.0, 1.0 / 30), 6.0);
    f.Reset();
    EXPECT_DOUBLE_EQ(f.Filter(-2.0, 1.0 / 30), -2.0);
}

// A still value's estimate moved by a correction (a re-anchoring) is taken
// in over a few frames, as a still value's noise would be; the same step as
// motion raises the speed and passes at once.
TEST(OneEuroFilter, ACorrectionIsTakenInAtTheSpeedOfTheMoment) {
    OneEuroFilter corrected(1.0, 0.5, 3.0), moved(1.0, 0.5, 3.0);
    for (int i = 0; i < 30; ++i) corrected.Filter(0, 1.0 / 30), moved.Filter(0, 1.0 / 30);
    const double first = corrected.Filter(2.0, 1.0 / 30, true);
    EXPECT_GT(first, 0.1);
    EXPECT_LT(first, 0.5);
    EXPECT_GT(moved.Filter(2.0, 1.0 / 30), 2 * first);
    double last = first;
    for (int i = 0; i < 30; ++i) last = corrected.Filter(2.0, 1.0 / 30);
    EXPECT_NEAR(last, 2.0, 0.1);  // within a second
}

// A picture's outline moving fast (a phone turned towards it) is followed
// within a pixel from the first frames on, and a still one's noise is held.
TEST(CornerSmoother, FollowsFastMotionWithinAPixelAndHoldsAStillOne) {
    const engine::ar::Corners start{cv::Point2f{100, 300}, cv::Point2f{400, 300},
                                    cv::Point2f{400, 600}, cv::Point2f{100, 600}};
    struct Case {
        const char* what;
        cv::Point2f velocity;  // px/s
    };
    for (const Case& c :
         {Case{"across", {600, 0}}, Case{"down", {0, 450}}, Case{"slowly", {30, -20}}}) {
        SCOPED_TRACE(c.what);
        engine::ar::CornerSmoother s;
        double worst = 0;
        for (int i = 0; i <= 30; ++i) {
            engine::ar::Corners at = start;
            for (cv::Point2f& p : at) p += c.velocity * float(i / 30.0);
            const engine::ar::Corners out = s.Filter(at, i == 0 ? 0.0 : 1.0 / 30);
            // The first frames, while the filter learns the speed, may lag more.
            if (i >= 3)
                for (size_t k = 0; k < 4; ++k) worst = std::max(worst, cv::norm(out[k] - at[k]));
        }
        EXPECT_LT(worst, 1.0);
    }
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0, 0.3f);
    engine::ar::CornerSmoother s;
    engine::ar::Corners last{};
    double rawSquares = 0, smoothSquares = 0;
    cv::Point2f lastNoise;
    for (int i = 0; i < 200; ++i) {
        engine::ar::Corners at = start;
        const cv::Point2f n(noise(rng), noise(rng));
        at[0] += n;
        const engine::ar::Corners out = s.Filter(at, i == 0 ? 0.0 : 1.0 / 30);
        if (i > 30) {
            rawSquares += (n - lastNoise).dot(n - lastNoise);
            smoothSquares += (out[0] - last[0]).dot(out[0] - last[0]);
        }
        last = out;
        lastNoise = n;
    }
    // Frame to frame, what the evaluation calls jitter.
    EXPECT_LT(smoothSquares, rawSquares * 0.25);
}

}  // namespace

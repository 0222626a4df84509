#include "platform/ar/opencv/one_euro_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/ar/opencv/pose_smoother.h"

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

// q and -q are one rotation: a sign flip between frames must not swing the
// smoothed rotation through the long way round.
TEST(PoseSmoother, QuaternionSignFlipIsNoMotion) {
    engine::ar::PoseSmoother s;
    engine::ar::Pose p;
    p.rotation = glm::normalize(glm::quat(0.9f, 0.1f, 0.3f, 0.2f));
    s.Filter(p, 0);
    engine::ar::Pose flipped = p;
    flipped.rotation = -p.rotation;
    const engine::ar::Pose out = s.Filter(flipped, 1.0 / 30);
    EXPECT_GT(std::abs(glm::dot(out.rotation, p.rotation)), 0.9999f);
}

}  // namespace

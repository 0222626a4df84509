#include "platform/ar/opencv/picture_rating.h"

#include <gtest/gtest.h>

#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;

// Rated by simulated hand-held views: a picture of many distinct shapes is
// found in most of them; a checkerboard, whose corners all look alike, in
// hardly any, though it has corners everywhere and full contrast.
TEST(PictureRating, SimulatedViewsTellDistinctFromRepeated) {
    const SimulatedRating rich = RateBySimulation(vztest::Grey(vztest::CollagePicture(21)));
    EXPECT_EQ(rich.views, SIMULATED_VIEWS);
    EXPECT_GE(rich.score, 60) << rich.within << " of " << rich.views;
    EXPECT_LT(rich.medianError, 2.0);

    cv::Mat board(512, 512, CV_8U);
    for (int y = 0; y < board.rows; ++y)
        for (int x = 0; x < board.cols; ++x)
            board.at<uint8_t>(y, x) = ((x / 64 + y / 64) % 2) * 255;
    ASSERT_GE(RatePicture(board).score, MIN_TRACKABLE_SCORE) << "taken by the corner rule";
    EXPECT_LE(RateBySimulation(board).score, 10);
}

}  // namespace

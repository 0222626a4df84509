#include "platform/ar/opencv/spread_features.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;

// A cluttered frame: hard-edged shapes on the left, the same kind of picture
// softened (blurred, its contrast halved) on the right, as a soft printed
// picture hangs among crisp things.
cv::Mat HardAndSoft() {
    cv::Mat frame = vztest::Grey(vztest::CollagePicture(3, 640))(cv::Rect(0, 0, 640, 480)).clone();
    cv::Mat soft = vztest::Grey(vztest::CollagePicture(4, 640))(cv::Rect(0, 0, 320, 480)).clone();
    cv::GaussianBlur(soft, soft, cv::Size(), 1.0);
    soft.convertTo(soft, -1, 0.5, 64);
    soft.copyTo(frame(cv::Rect(320, 0, 320, 480)));
    return frame;
}

int OnTheRight(const OrbFeatures& f) {
    return int(std::count_if(f.points.begin(), f.points.end(),
                             [](const cv::Point2f& p) { return p.x >= 320; }));
}

// The strongest corners all but leave out the soft half; spread, it gets
// twice as many or more (55 and 122 of 500 when written), and the budget holds.
TEST(SpreadFrameFeatures, GivesASoftPartOfTheFrameItsShare) {
    const cv::Mat frame = HardAndSoft();
    const OrbFeatures strongest = FrameFeatures(frame, 500);
    const OrbFeatures spread = SpreadFrameFeatures(frame, 500);
    ASSERT_EQ(strongest.points.size(), 500u);
    ASSERT_LE(spread.points.size(), 500u);
    EXPECT_GE(spread.points.size(), 450u);  // a few near the edges go undescribed
    ASSERT_EQ(spread.descriptors.rows, int(spread.points.size()));
    ASSERT_EQ(spread.angles.size(), spread.points.size());
    EXPECT_GE(OnTheRight(spread), 100);
    EXPECT_GE(OnTheRight(spread), 2 * OnTheRight(strongest));
}

// A corner both keep lies at the same pixel with the same descriptor: the
// spread points are mapped from the pyramid's levels as FrameFeatures maps them.
TEST(SpreadFrameFeatures, PointsAndDescriptorsAreFrameFeatures) {
    const cv::Mat frame = HardAndSoft();
    const OrbFeatures strongest = FrameFeatures(frame, 500);
    const OrbFeatures spread = SpreadFrameFeatures(frame, 500);
    int same = 0, alike = 0;
    for (size_t i = 0; i < spread.points.size(); ++i)
        for (size_t j = 0; j < strongest.points.size(); ++j) {
            if (cv::norm(spread.points[i] - strongest.points[j]) > 0.01f ||
                std::abs(spread.angles[i] - strongest.angles[j]) > 0.01f)
                continue;
            ++same;
            alike += cv::norm(spread.descriptors.row(int(i)), strongest.descriptors.row(int(j)),
                              cv::NORM_HAMMING) == 0;
            break;
        }
    EXPECT_GE(same, 200);
    EXPECT_EQ(alike, same);
}

// Nothing to find, or no budget: no features, and no fault.
TEST(SpreadFrameFeatures, APlainFrameOrNoBudgetGivesNone) {
    const cv::Mat plain(480, 640, CV_8U, cv::Scalar(128));
    EXPECT_TRUE(SpreadFrameFeatures(plain, 2000).points.empty());
    EXPECT_TRUE(SpreadFrameFeatures(HardAndSoft(), 0).points.empty());
    EXPECT_TRUE(SpreadFrameFeatures(cv::Mat(), 2000).points.empty());
}

}  // namespace

// The tracker's frame input: a camera frame's luma plane read in place gives
// the tracker the grey picture it had from the frame's RGB picture: a
// still's luma is OpenCV's grey of it, a limited-range plane is stretched to
// full range, and a clip tracked from its planes is tracked exactly as from
// the grey pictures the player used to hand the tracker.
#include "platform/ar/opencv/luma_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/image_tracker.h"
#include "platform/render/camera_frame.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine;
using namespace engine::ar;

// Full range to video's limited range, as an encoder codes luma.
uint8_t Limited(uint8_t full) {
    return uint8_t(std::lround(16 + full * 219.0 / 255.0));
}

TEST(LumaInput, AStillsLumaIsOpenCvsGreyOfIt) {
    cv::Mat rgba(61, 77, CV_8UC4);
    cv::randu(rgba, 0, 256);
    Image picture(rgba.cols, rgba.rows);
    std::memcpy(picture.rgba.data(), rgba.data, picture.rgba.size());
    CameraFrame frame;
    frame.Show(picture, 0, 0.0);
    cv::Mat expected;
    cv::cvtColor(rgba, expected, cv::COLOR_RGBA2GRAY);
    const cv::Mat got = TrackerGrey(frame.luma());
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(cv::countNonZero(got != expected), 0);
}

TEST(LumaInput, PlanesAreReadAtTheirStrideAndRange) {
    // A 5x3 plane inside rows of 8 bytes; the padding must not be read.
    uint8_t rows[3][8];
    const uint8_t samples[5] = {0, 16, 126, 235, 255};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) rows[y][x] = x < 5 ? samples[x] : 77;
    struct Case {
        const char* what;
        bool fullRange;
        uint8_t expected[5];
    };
    const Case cases[] = {
        {"full range as it is", true, {0, 16, 126, 235, 255}},
        {"limited range stretched, the codes outside it clamped", false, {0, 0, 128, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat grey = TrackerGrey(LumaView{&rows[0][0], 5, 3, 8, c.fullRange});
        ASSERT_EQ(grey.size(), cv::Size(5, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(grey.at<uint8_t>(y, x), c.expected[x]);
        // The tracker's own copy: the plane may change once it is read.
        EXPECT_NE(grey.data, &rows[0][0]);
    }
}

// The player used to hand the tracker the limited-range luma stretched into
// a grey RGBA picture; the plane itself must track the same, frame for frame.
TEST(LumaInput, PlanesTrackAsTheirGreyPicturesDid) {
    const cv::Mat picture = vztest::CollagePicture(7);
    TrackerTarget target;
    target.name = "collage";
    target.physicalWidth = 0.5f;
    target.image = vztest::ToImage(picture);
    cv::theRNG().state = 0xffffffff;
    ImageTracker fromPlanes({target}, CameraIntrinsics{});
    cv::theRNG().state = 0xffffffff;
    ImageTracker fromGrey({target}, CameraIntrinsics{});
    int posed = 0;
    for (int i = 0; i < 12; ++i) {
        const float left = i < 2 ? -2000.0f : 120.0f + 6 * i, top = 350, side = 280;
        cv::Mat luma = vztest::Grey(vztest::Warped(
            picture,
            vztest::OntoQuad(
                picture.size(),
                {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}}),
            {540, 960}, uint64_t(i + 1)));
        for (uint8_t& y : cv::Mat_<uint8_t>(luma)) y = Limited(y);
        // The old way: each sample stretched to full range, as grey RGB.
        Image grey(luma.cols, luma.rows);
        for (int y = 0; y < luma.rows; ++y)
            for (int x = 0; x < luma.cols; ++x) {
                const int v = luma.at<uint8_t>(y, x);
                uint8_t* p = grey.at(x, y);
                p[0] = p[1] = p[2] =
                    uint8_t(std::lround(std::clamp((v - 16) * 255.0 / 219.0, 0.0, 255.0)));
                p[3] = 255;
            }
        const double time = double(i) / 30;
        const TargetObservation a = fromPlanes.Process(
            LumaView{luma.data, luma.cols, luma.rows, ptrdiff_t(luma.step[0]), false}, time,
            true)[0];
        const TargetObservation b = fromGrey.Process(grey, time, true)[0];
        EXPECT_EQ(a.status, b.status) << "frame " << i;
        EXPECT_EQ(a.corners, b.corners) << "frame " << i;
        EXPECT_EQ(a.inliers, b.inliers) << "frame " << i;
        posed += HasPose(a.status);
    }
    EXPECT_GE(posed, 8) << "the picture was found and followed";
}

}  // namespace

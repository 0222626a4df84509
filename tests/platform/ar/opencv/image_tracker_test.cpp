#include "platform/ar/opencv/image_tracker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/tracker_error.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;
using vztest::ToImage;

// A 0.5 m wide picture seen square-on by a 60-degree camera of 540x960:
// `left`, `top` and `side` in frame pixels.
struct Clip {
    cv::Mat picture = vztest::CollagePicture(7);
    cv::Mat Frame(float left, float top, float side, uint64_t noise) const {
        return vztest::Warped(
            picture,
            vztest::OntoQuad(
                picture.size(),
                {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}}),
            {540, 960}, noise);
    }
    ImageTracker Make() const {
        TrackerTarget t;
        t.name = "collage";
        t.physicalWidth = 0.5f;
        t.image = ToImage(picture);
        return ImageTracker({t}, CameraIntrinsics{});
    }
};

// Statuses over a clip: nothing, the picture comes into full view (detected
// once, then tracked), slides out of the frame (tracked until it goes, then
// extended tracked while the device tracker runs, else no pose) and comes back.
TEST(ImageTracker, StatusesFollowThePictureInAndOutOfView) {
    const Clip clip;
    for (bool deviceTracker : {true, false}) {
        SCOPED_TRACE(deviceTracker ? "device tracker running" : "no device tracker");
        ImageTracker tracker = clip.Make();
        std::vector<TrackingStatus> seen;
        std::vector<float> left;
        for (int i = 0; i < 4; ++i) left.push_back(-2000);  // wall alone
        for (int i = 0; i < 6; ++i) left.push_back(120.0f + 3 * i);
        for (int i = 0; i < 8; ++i) left.push_back(140.0f + 70 * i);  // off to the right
        for (int i = 0; i < 3; ++i) left.push_back(-2000);
        for (int i = 0; i < 3; ++i) left.push_back(130);  // back
        for (size_t i = 0; i < left.size(); ++i) {
            const std::vector<TargetObservation>& o = tracker.Process(
                ToImage(clip.Frame(left[i], 350, 280, i + 1)), double(i) / 30, deviceTracker);
            ASSERT_EQ(o.size(), 1u);
            seen.push_back(o[0].status);
            EXPECT_EQ(o[0].pose.has_value(),
                      HasPose(o[0].status) || o[0].status == TrackingStatus::ExtendedTracked)
                << "frame " << i;
        }
        EXPECT_EQ(seen[3], TrackingStatus::NoPose);
        EXPECT_EQ(seen[4], TrackingStatus::Detected);
        for (int i = 5; i < 10; ++i)
            EXPECT_EQ(seen[size_t(i)], TrackingStatus::Tracked) << "frame " << i;
        const TrackingStatus away =
            deviceTracker ? TrackingStatus::ExtendedTracked : TrackingStatus::NoPose;
        // Leaving the view it is tracked, then lost for good: never limited on
        // the way out (the behaviours would hear it lost and found again).
        bool gone = false;
        for (int i = 10; i <= 20; ++i) {
            const TrackingStatus s = seen[size_t(i)];
            EXPECT_TRUE(s == (gone ? away : TrackingStatus::Tracked) || (!gone && s == away))
                << "frame " << i << ": " << StatusName(s);
            gone = gone || s == away;
        }
        EXPECT_EQ(seen[20], away);
        // Back from extended tracking: tracked at once; from no pose: detected.
        EXPECT_EQ(seen[21], deviceTracker ? TrackingStatus::Tracked : TrackingStatus::Detected);
        EXPECT_EQ(seen[23], TrackingStatus::Tracked);
    }
}

// The pose of a square-on picture: in front of the camera at the distance its
// apparent size gives, unrotated, its corners where the frame shows them.
TEST(ImageTracker, PoseOfASquareOnPicture) {
    const Clip clip;
    ImageTracker tracker = clip.Make();
    const float side = 277.0f;  // pixels
    const std::vector<TargetObservation>& o =
        tracker.Process(ToImage(clip.Frame(270 - side / 2, 480 - side / 2, side, 1)), 0, true);
    ASSERT_EQ(o[0].status, TrackingStatus::Detected);
    const float focal = 480.0f / std::tan(glm::radians(30.0f));
    const glm::vec3 p = o[0].pose->position;
    EXPECT_NEAR(p.z, focal * 0.5f / side, 0.01f);
    EXPECT_NEAR(p.x, 0, 0.01f);
    EXPECT_NEAR(p.y, 0, 0.01f);
    EXPECT_GT(std::abs(o[0].pose->rotation.w), 0.999f);
    EXPECT_NEAR(o[0].corners[0].x, 270 - side / 2, 2);
    EXPECT_NEAR(o[0].corners[0].y, 480 - side / 2, 2);
    EXPECT_NEAR(o[0].corners[2].x, 270 + side / 2, 2);
}

// A picture too small in the frame is not found; once found, it is followed
// while it shrinks below that size (the camera stepping back).
TEST(ImageTracker, FindsOnlyAPictureLargeEnoughButFollowsItSmaller) {
    const Clip clip;
    ImageTracker tracker = clip.Make();
    const float findable = ImageTracker::MIN_FIND_SPAN * 540;
    auto status = [&](float side, int n) {
        return tracker
            .Process(ToImage(clip.Frame(270 - side / 2, 480 - side / 2, side, n)), n / 30.0,
                     false)[0]
            .status;
    };
    int n = 0;
    for (; n < 3; ++n) EXPECT_EQ(status(findable * 0.8f, n), TrackingStatus::NoPose) << n;
    EXPECT_EQ(status(findable * 1.1f, n++), TrackingStatus::Detected);
    for (float side = findable * 1.05f; side > findable * 0.7f; side -= 4, ++n)
        EXPECT_EQ(status(side, n), TrackingStatus::Tracked) << side << " px";
}

// A picture partly out of view is found once enough of it is in the frame
// (find_rule.h), its corners out of view where they are; one too little in
// view, or whose part in view is too small, is not, over several frames.
TEST(ImageTracker, FindsAPicturePartlyOutOfViewWhenEnoughIsInView) {
    const Clip clip;
    struct Case {
        const char* what;
        float left, top, side;
        bool found;
    };
    const std::vector<Case> cases{
        {"two thirds in view across the left edge", -100, 350, 300, true},
        {"three fifths in view across the bottom edge", 120, 780, 300, true},
        {"across the top and right edges", 300, -60, 300, true},
        {"a third in view across the left edge (its centre out)", -200, 350, 300, false},
        // 200 px across (found whole), of it 145 px across and down in view.
        {"over half in view but the part in view too small", -55, -55, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageTracker tracker = clip.Make();
        std::optional<TargetObservation> found;
        for (int n = 0; n < 4 && !found; ++n) {
            const TargetObservation& o = tracker.Process(
                ToImage(clip.Frame(c.left, c.top, c.side, uint64_t(n + 1))), n / 30.0, false)[0];
            if (o.status == TrackingStatus::Detected) found = o;
        }
        ASSERT_EQ(found.has_value(), c.found);
        if (!found) continue;
        const std::array<glm::vec2, 4> truth{
            glm::vec2(c.left, c.top), glm::vec2(c.left + c.side, c.top),
            glm::vec2(c.left + c.side, c.top + c.side), glm::vec2(c.left, c.top + c.side)};
        for (size_t k = 0; k < 4; ++k)
            EXPECT_LT(glm::length(found->corners[k] - truth[k]), 3.0f) << "corner " << k;
    }
}

// Every fault of a target, as the tracker's constructor and TargetFault (what
// a scene check asks) word it alike: the target, the file and the reason.
TEST(ImageTracker, RefusesTargetsItCannotTrack) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vuruz-targets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder.png");
    auto file = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string dicom = file("dicom.png", std::string(128, '\0') + "DICM");
    const std::string empty = file("empty.png", "");
    // A PNG header asking for 16000 x 16000 pixels, and nothing after it.
    const std::string huge = file(
        "huge.png",
        std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x3E\x80\0\0\x3E\x80\x08\x06\0\0\0", 29));
    const engine::Image rich = ToImage(vztest::CollagePicture(7));
    const engine::Image tiny = ToImage(cv::Mat(1, 1, CV_8UC3, cv::Scalar(0, 0, 0)));
    const engine::Image flat = ToImage(cv::Mat(256, 256, CV_8UC3, cv::Scalar(128, 128, 128)));
    struct Case {
        TrackerTarget target;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"a", "", 0.5f, {}}, "target 'a': no picture to track"},
        {{"b", "/nonexistent/b.png", 0.5f, {}},
         "/nonexistent/b.png: cannot read the picture of target 'b': no such file"},
        {{"c", "c.png", 0.0f, {}}, "target 'c': no printed width"},
        {{"d", "d.png", -1.0f, rich}, "target 'd': a printed width of -1 metres"},
        {{"e", dicom, 0.5f, {}},
         dicom + ": cannot read the picture of target 'e': not a PNG or JPEG file"},
        {{"f", empty, 0.5f, {}}, "of target 'f': not a PNG or JPEG file"},
        {{"g", (dir / "folder.png").string(), 0.5f, {}}, "of target 'g': is a folder, not a file"},
        {{"h", huge, 0.5f, {}},
         "of target 'h': a picture of 16000 × 16000 pixels: a picture is at most 8192"},
        {{"i", "", 0.5f, tiny},
         "target 'i': cannot track its picture: a picture of 1 × 1 pixels: the tracker needs at "
         "least 64 pixels a side"},
        {{"j", "j.png", 0.5f, flat}, "j.png: the picture of target 'j' is too plain to track"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.name);
        EXPECT_NE(TargetFault(c.target).find(c.message), std::string::npos)
            << TargetFault(c.target);
        try {
            ImageTracker({c.target}, CameraIntrinsics{});
            ADD_FAILURE() << "accepted " << c.target.name;
        } catch (const TrackerError& e) {
            EXPECT_EQ(e.what(), TargetFault(c.target));
        }
    }
    EXPECT_EQ(TargetFault({"rich", "", 0.5f, rich}), "");
    std::filesystem::remove_all(dir);
}

// A frame smaller than the tracker can look in shows nothing, and loses a
// followed picture as when it leaves the view.
TEST(ImageTracker, AFrameTooSmallShowsNothing) {
    const Clip clip;
    ImageTracker tracker = clip.Make();
    EXPECT_EQ(tracker.Process(ToImage(clip.Frame(120, 350, 280, 1)), 0, false)[0].status,
              TrackingStatus::Detected);
    for (const cv::Size size : {cv::Size(1, 1), cv::Size(2, 960), cv::Size(540, 63)}) {
        SCOPED_TRACE(size);
        const std::vector<TargetObservation>& o = tracker.Process(
            ToImage(cv::Mat(size, CV_8UC3, cv::Scalar(90, 90, 90))), 1.0 / 30, false);
        EXPECT_EQ(o[0].status, TrackingStatus::NoPose);
        EXPECT_FALSE(o[0].pose);
    }
}

}  // namespace

namespace {

// A quick pan: the picture still, then carried down the frame by `step`
// pixels a frame. Whatever the flow makes of it, no frame reports the
// picture tracked (or detected) with a corner more than 20 px from where it is.
TEST(ImageTracker, AQuickPanIsNeverTrackedInTheWrongPlace) {
    const Clip clip;
    for (float step : {40.0f, 110.0f, 160.0f}) {
        SCOPED_TRACE("step " + std::to_string(int(step)));
        ImageTracker tracker = clip.Make();
        std::vector<float> top(6, 60.0f);
        for (float t = 60 + step; t <= 660; t += step) top.push_back(t);
        for (int i = 0; i < 4; ++i) top.push_back(top.back());
        int tracked = 0;
        for (size_t i = 0; i < top.size(); ++i) {
            const std::vector<TargetObservation>& o = tracker.Process(
                ToImage(clip.Frame(130, top[i], 280, i + 1)), double(i) / 30, false);
            if (o[0].status != TrackingStatus::Tracked && o[0].status != TrackingStatus::Detected)
                continue;
            ++tracked;
            const glm::vec2 truth[4] = {
                {130, top[i]}, {410, top[i]}, {410, top[i] + 280}, {130, top[i] + 280}};
            for (size_t k = 0; k < 4; ++k)
                EXPECT_LT(glm::distance(o[0].corners[k], truth[k]), 20.0f)
                    << "frame " << i << " corner " << k << " " << StatusName(o[0].status);
        }
        EXPECT_GT(tracked, 6) << "found and followed while still";
    }
}

}  // namespace

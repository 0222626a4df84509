#include "platform/ar/opencv/camera_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/image_tracker.h"
#include "support/synthetic_pictures.h"
#include "support/wall_walk.h"

namespace {

using namespace engine::ar;
using vztest::Camera;
using vztest::WallWalk;

float Degrees(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

struct WalkCase {
    const char* name;
    std::function<Pose(float)> path;  // the camera at s of 0..1
};
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraTrackerWalks : public ::testing::TestWithParam<WalkCase> {};

// Anchored once on the picture's true pose, the camera tracker follows the
// wall alone: at the walk's end it puts the picture within 1.5 cm and a
// degree of the truth, though the picture left the view long before.
TEST_P(CameraTrackerWalks, CarriesThePictureFromTheWallAlone) {
    const WallWalk walk;
    CameraTracker tracker;
    constexpr int FRAMES = 45;
    for (int i = 0; i <= FRAMES; ++i) {
        const Pose camera = GetParam().path(float(i) / FRAMES);
        std::vector<CameraTracker::Anchor> anchors;
        if (i == 0) anchors.push_back({0, WallWalk::InCamera(camera)});
        tracker.Track(vztest::Grey(walk.Frame(camera)), walk.camera, anchors);
        ASSERT_EQ(tracker.quality(), CameraTracker::Quality::Good) << "frame " << i;
    }
    const Pose truth = WallWalk::InCamera(GetParam().path(1));
    const std::optional<Pose> carried = tracker.Carry(0);
    ASSERT_TRUE(carried);
    EXPECT_LT(glm::length(carried->position - truth.position), 0.015f);
    EXPECT_LT(Degrees(carried->rotation, truth.rotation), 1.0f);
    EXPECT_FALSE(tracker.Carry(1)) << "a target never anchored is not in the map";
}

INSTANTIATE_TEST_SUITE_P(
    Walks, CameraTrackerWalks,
    ::testing::Values(WalkCase{"pan",
                               [](float s) {
                                   return Camera({1.6f * s, 0.1f * s, -1.2f}, 3 * s);
                               }},
                      WalkCase{"turn",
                               [](float s) {
                                   return Camera({0.3f * s, 0, -1.2f}, 38 * s, -5 * s);
                               }},
                      WalkCase{"closer",
                               [](float s) {
                                   return Camera({0.8f * s, 0, -1.2f + 0.5f * s}, 10 * s);
                               }},
                      WalkCase{"back_off",
                               [](float s) {
                                   return Camera({-0.9f * s, 0.3f * s, -1.0f - 0.8f * s});
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Looking down from the picture to the floor in front of the wall and
// stepping back: the floor is off the picture's plane, its points are
// triangulated once the camera has moved enough, and the camera tracker
// follows the floor alone (the wall out of view) with the picture still
// carried within 3 cm and 3 degrees of the truth (1.4 degrees in a release
// build, 2.6 in the sanitizers' build, whose rounding picks other RANSAC
// samples; a tracker that does not triangulate ends 28 cm and 35 degrees off).
TEST(CameraTracker, FollowsPointsOffThePicturesPlane) {
    WallWalk walk;
    walk.floorY = -0.6f;
    CameraTracker tracker;
    constexpr int FRAMES = 60;
    const auto path = [](int i) {
        const float s = std::clamp(float(i - 5) / 45.0f, 0.0f, 1.0f);
        return Camera({0.3f * s, 0, -1.3f - 0.8f * s}, 10 * s, 65 * s);
    };
    for (int i = 0; i <= FRAMES; ++i) {
        std::vector<CameraTracker::Anchor> anchors;
        // The picture is seen while the wall fills the view.
        if (i < 12) anchors.push_back({0, WallWalk::InCamera(path(i)), 0.5f, 0.5f});
        tracker.Track(vztest::Grey(walk.Frame(path(i))), walk.camera, anchors);
        ASSERT_NE(tracker.quality(), CameraTracker::Quality::Lost) << "frame " << i;
    }
    const Pose truth = WallWalk::InCamera(path(FRAMES));
    const std::optional<Pose> carried = tracker.Carry(0);
    ASSERT_TRUE(carried);
    EXPECT_LT(glm::length(carried->position - truth.position), 0.03f);
    EXPECT_LT(Degrees(carried->rotation, truth.rotation), 3.0f);
}

// A second picture anchored while the map stands takes its place in it and is
// carried as the first is. A featureless view loses the camera, and with it
// every carried pose; the wall seen again relocalises it against the map's
// keyframes, without a picture in view. Lost, a picture the map does not
// hold starts the map over from it.
TEST(CameraTracker, PlacesLaterPicturesLosesThemOnAPlainViewAndRelocalises) {
    const WallWalk walk;
    const glm::vec3 second(0.9f, 0.2f, 0);
    const auto path = [](int i) { return Camera({0.04f * float(i), 0, -1.3f}, 0.5f * float(i)); };
    const auto near = [](const std::optional<Pose>& p, const Pose& truth) {
        return p && glm::length(p->position - truth.position) < 0.015f;
    };
    const cv::Mat plain(480, 640, CV_8U, cv::Scalar(128));
    for (bool unknownPicture : {false, true}) {
        SCOPED_TRACE(unknownPicture ? "a new picture after the loss" : "relocalised");
        CameraTracker tracker;
        for (int i = 0; i <= 30; ++i) {
            std::vector<CameraTracker::Anchor> anchors;
            if (i == 0) anchors.push_back({0, WallWalk::InCamera(path(i))});
            if (i == 15) anchors.push_back({1, WallWalk::InCamera(path(i), second)});
            tracker.Track(vztest::Grey(walk.Frame(path(i))), walk.camera, anchors);
        }
        EXPECT_TRUE(near(tracker.Carry(1), WallWalk::InCamera(path(30), second)));
        EXPECT_TRUE(near(tracker.Carry(0), WallWalk::InCamera(path(30))));

        tracker.Track(plain, walk.camera, {});
        EXPECT_EQ(tracker.quality(), CameraTracker::Quality::Lost);
        EXPECT_FALSE(tracker.Carry(0));
        EXPECT_FALSE(tracker.Carry(1));
        tracker.Track(plain, walk.camera, {});
        if (!unknownPicture) {
            tracker.Track(vztest::Grey(walk.Frame(path(20))), walk.camera, {});
            EXPECT_EQ(tracker.quality(), CameraTracker::Quality::Good);
            EXPECT_TRUE(near(tracker.Carry(0), WallWalk::InCamera(path(20))));
            EXPECT_TRUE(near(tracker.Carry(1), WallWalk::InCamera(path(20), second)));
        } else {
            tracker.Track(vztest::Grey(walk.Frame(path(20))), walk.camera,
                          {{2, WallWalk::InCamera(path(20), -second)}});
            EXPECT_EQ(tracker.quality(), CameraTracker::Quality::Good);
            EXPECT_TRUE(tracker.Carry(2));
            EXPECT_FALSE(tracker.Carry(0)) << "the old map is gone";
        }
    }
}

// Relocalised only where a walk could have taken the camera since it was
// lost: the wall's start seen a frame after a loss at its far end (1.2 m
// away; on the slope, tiles and planks matched wrongly put the camera metres
// and 165 degrees off) does not relocalise it, nor does the view from 0.7 m
// back (whose features fit the keyframes' points: the pose is refused, the
// camera stays lost and doubtful); where it was lost, it does.
TEST(CameraTracker, RelocalisesOnlyWithinAWalksReachOfTheLastPose) {
    const WallWalk walk;
    const auto path = [](int i) { return Camera({0.04f * float(i), 0, -1.3f}, 0.5f * float(i)); };
    const cv::Mat plain(480, 640, CV_8U, cv::Scalar(128));
    CameraTracker tracker;
    for (int i = 0; i <= 30; ++i) {
        std::vector<CameraTracker::Anchor> anchors;
        if (i == 0) anchors.push_back({0, WallWalk::InCamera(path(i))});
        tracker.Track(vztest::Grey(walk.Frame(path(i))), walk.camera, anchors);
    }
    tracker.Track(plain, walk.camera, {});
    ASSERT_EQ(tracker.quality(), CameraTracker::Quality::Lost);
    EXPECT_FALSE(tracker.doubtful());
    tracker.Track(vztest::Grey(walk.Frame(path(2))), walk.camera, {});
    EXPECT_EQ(tracker.quality(), CameraTracker::Quality::Lost) << "a leap of 1.1 m in 2 frames";
    EXPECT_FALSE(tracker.Carry(0));
    tracker.Track(vztest::Grey(walk.Frame(path(12))), walk.camera, {});
    EXPECT_EQ(tracker.quality(), CameraTracker::Quality::Lost) << "a leap of 0.7 m in 3 frames";
    EXPECT_TRUE(tracker.doubtful());
    EXPECT_FALSE(tracker.Carry(0));
    tracker.Track(vztest::Grey(walk.Frame(path(28))), walk.camera, {});
    EXPECT_EQ(tracker.quality(), CameraTracker::Quality::Good);
    EXPECT_FALSE(tracker.doubtful());
    const std::optional<Pose> carried = tracker.Carry(0);
    ASSERT_TRUE(carried);
    EXPECT_LT(glm::length(carried->position - WallWalk::InCamera(path(28)).position), 0.015f);
}

// Through the image tracker: a picture on a textured wall, found, panned away
// from for a second and come back to. Out of view it is extended tracked on
// the pose the camera's motion carries it to (not the last pose it was seen
// at), back in view tracked at once and near the truth; with the device
// tracker stopped, or stopped for a while, it has no pose out of view.
TEST(CameraTracker, ImageTrackerKeepsAPictureOutOfViewOnTheCamerasMotion) {
    const WallWalk walk(true);
    TrackerTarget target;
    target.name = "collage";
    target.physicalWidth = WallWalk::PICTURE_WIDTH;
    target.image = vztest::ToImage(walk.picture);
    const auto path = [](int i) {
        // Still for 6 frames, 1.5 m along the wall in 12, a second away, back in 12.
        const float away = 1.5f;
        float x = 0;
        if (i >= 6 && i < 18) x = away * float(i - 6) / 12;
        if (i >= 18 && i < 48) x = away;
        if (i >= 48 && i < 60) x = away * (1 - float(i - 48) / 12);
        return Camera({x, 0, -1.1f});
    };
    // The device tracker all along, never, or stopped for a few frames while
    // the picture is away (switched on again, nothing is carried: the map
    // was dropped, and the picture's place with it).
    struct Mode {
        const char* name;
        int stopFrom, stopTo;  // frames with the device tracker stopped
    };
    for (const Mode mode :
         {Mode{"running", 0, 0}, Mode{"stopped", 0, 66}, Mode{"paused", 24, 31}}) {
        SCOPED_TRACE(mode.name);
        ImageTracker tracker({target}, CameraIntrinsics{});
        for (int i = 0; i < 66; ++i) {
            const Pose camera = path(i);
            const bool running = i < mode.stopFrom || i >= mode.stopTo;
            const TargetObservation& o =
                tracker.Process(vztest::ToImage(walk.Frame(camera)), i / 30.0, running)[0];
            if (i == 0) {
                EXPECT_EQ(o.status, TrackingStatus::Detected);
            } else if (i == 2) {
                EXPECT_EQ(o.status, TrackingStatus::Tracked);
            }
            const Pose truth = WallWalk::InCamera(camera);
            if (i >= 20 && i < 46) {
                if (mode.stopTo > 0 && i >= mode.stopFrom) {
                    EXPECT_EQ(o.status, TrackingStatus::NoPose) << "frame " << i;
                    continue;
                }
                ASSERT_EQ(o.status, TrackingStatus::ExtendedTracked) << "frame " << i;
                ASSERT_TRUE(o.pose);
                EXPECT_LT(glm::length(o.pose->position - truth.position), 0.02f) << "frame " << i;
            }
            if (i >= 62) {
                EXPECT_EQ(o.status, TrackingStatus::Tracked) << "frame " << i;
                ASSERT_TRUE(o.pose);
                EXPECT_LT(glm::length(o.pose->position - truth.position), 0.02f) << "frame " << i;
            }
        }
    }
}

// Panned from the picture onto a stretch of wall with few shapes on it: the
// camera tracking turns weak as the busy wall leaves the view (few points
// agree), and the picture out of view turns limited; once new points on the
// sparse wall are followed it is extended tracked again. It never drops to
// no pose (the camera is not lost).
TEST(CameraTracker, APictureIsLimitedWhileTheCameraTrackingIsWeak) {
    const WallWalk walk(true, 1.0f);
    TrackerTarget target;
    target.name = "collage";
    target.physicalWidth = WallWalk::PICTURE_WIDTH;
    target.image = vztest::ToImage(walk.picture);
    ImageTracker tracker({target}, CameraIntrinsics{});
    const auto x = [](int i) { return i < 4 ? 0.0f : std::min(2.4f, 0.1f * float(i - 4)); };
    std::vector<TrackingStatus> seen;
    for (int i = 0; i < 50; ++i)
        seen.push_back(
            tracker
                .Process(vztest::ToImage(walk.Frame(Camera({x(i), 0, -1.1f}))), i / 30.0, true)[0]
                .status);
    std::string statuses;
    for (TrackingStatus s : seen) statuses += std::string(StatusName(s)) + " ";
    SCOPED_TRACE(statuses);
    const auto first = std::find(seen.begin(), seen.end(), TrackingStatus::Limited);
    ASSERT_NE(first, seen.end());
    EXPECT_NE(std::find(seen.begin(), first, TrackingStatus::ExtendedTracked), first);
    const auto last = std::find(seen.rbegin(), seen.rend(), TrackingStatus::Limited).base();
    EXPECT_NE(std::find(last, seen.end(), TrackingStatus::ExtendedTracked), seen.end());
    EXPECT_EQ(std::find(seen.begin() + 1, seen.end(), TrackingStatus::NoPose), seen.end());
    EXPECT_EQ(seen.back(), TrackingStatus::ExtendedTracked);
}

}  // namespace

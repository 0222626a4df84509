// The tracker among 200 targets cut from real photographs (phototools): the
// right one found in the right place, no other, nothing where none is shown.
#include "common/photo_targets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ar/opencv/image_tracker.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;

constexpr int TARGETS = 200;
constexpr uint64_t SEED = 7;

struct Figures {
    int shown = 0, right = 0, misplaced = 0, wrong = 0, empty = 0, falseFinds = 0;
};

// Each frame looked at afresh: a blank frame before it loses what was followed.
Figures LookAtFrames(ImageTracker& tracker, const phototools::PhotoSet& set, int frames) {
    const engine::Image blank = vztest::ToImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(128)));
    Figures n;
    double time = 0;
    for (int i = 0; i < frames; ++i) {
        // One frame in five shows no target.
        const int target = i % 5 == 4 ? -1 : int((i * 7919L) % TARGETS);
        const phototools::PhotoFrame f =
            phototools::MakePhotoFrame(set, target, SEED * 7 + uint64_t(i));
        tracker.Process(blank, time += 1.0 / 30, false);
        const std::vector<TargetObservation>& seen =
            tracker.Process(vztest::ToImage(f.bgr), time += 1.0 / 30, false);
        bool right = false, misplaced = false, wrong = false;
        for (size_t t = 0; t < seen.size(); ++t) {
            if (seen[t].status != TrackingStatus::Detected) continue;
            if (int(t) != target) {
                wrong = true;
                ADD_FAILURE() << "frame " << i << ": found " << seen[t].name << " where "
                              << (target < 0 ? "no target" : set.targets[size_t(target)].name)
                              << " is shown";
                continue;
            }
            float worst = 0;
            for (size_t k = 0; k < 4; ++k)
                worst = std::max(worst, glm::distance(seen[t].corners[k],
                                                      glm::vec2(f.corners[k].x, f.corners[k].y)));
            (worst <= 5 ? right : misplaced) = true;
        }
        if (target < 0) {
            ++n.empty;
            n.falseFinds += wrong;
        } else {
            ++n.shown;
            n.right += right;
            n.misplaced += misplaced;
            n.wrong += wrong;
        }
    }
    return n;
}

// The photographs come from Debian packages that scripts/bootstrap installs.
// The database is compiled once into the temporary folder and read from
// there on later runs (it is keyed on the pictures, so a change to them
// compiles it again).
class HeavyPhotoTargets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::vector<std::filesystem::path> files = phototools::PhotoFiles();
        if (files.size() < 40) return;
        set = new phototools::PhotoSet(
            phototools::MakePhotoSet(phototools::ReadPhotos(files), TARGETS, SEED));
        tracker = new ImageTracker(
            phototools::TrackerTargets(*set), CameraIntrinsics{},
            {std::filesystem::temp_directory_path() / "vuruz-photo-targets-200.targets", true});
    }
    static void TearDownTestSuite() {
        delete tracker;
        delete set;
        tracker = nullptr;
        set = nullptr;
    }
    void SetUp() override {
        if (!set) GTEST_SKIP() << "the packaged photographs are missing (scripts/bootstrap)";
    }
    static phototools::PhotoSet* set;
    static ImageTracker* tracker;
};
phototools::PhotoSet* HeavyPhotoTargets::set = nullptr;
ImageTracker* HeavyPhotoTargets::tracker = nullptr;

// The identification goals on a seeded subset.
TEST_F(HeavyPhotoTargets, FindsTheRightOneOfTwoHundredAndNothingElse) {
    const Figures n = LookAtFrames(*tracker, *set, 50);
    const double right = double(n.right) / n.shown;
    std::cout << "right " << n.right << " of " << n.shown << " (" << right << "), misplaced "
              << n.misplaced << ", wrong " << n.wrong << ", false finds " << n.falseFinds << " of "
              << n.empty << "\n";
    EXPECT_EQ(n.wrong, 0);
    EXPECT_EQ(n.falseFinds, 0);
    // The goal; the tracker reaches 0.925 here (37 of 40).
    EXPECT_GE(right, 0.90);
}

float WorstCorner(const TargetObservation& o, const std::array<cv::Point2f, 4>& truth,
                  float shift) {
    float worst = 0;
    for (size_t k = 0; k < 4; ++k)
        worst =
            std::max(worst, glm::distance(o.corners[k], glm::vec2(truth[k].x + shift, truth[k].y)));
    return worst;
}

// Two of the two hundred in view at once, side by side in a frame twice as
// wide: the first is found and followed alone; once the second comes into
// view it is found too, and the first is followed in that very frame and
// every later one, tracked where it is, never lost to the other's find.
// (Each half was drawn by a camera centred on it, so no one pinhole camera
// sees both exactly; the reported poses' outlines lie within NEAR pixels.)
TEST_F(HeavyPhotoTargets, ANewlyFoundPictureDoesNotStallTheOther) {
    constexpr float NEAR = 15;
    // Two targets each found when shown alone where it will be shown: the
    // first in the left half, the second in the right.
    const engine::Image blank = vztest::ToImage(cv::Mat(480, 1280, CV_8UC3, cv::Scalar::all(128)));
    const auto sideBySide = [](const phototools::PhotoFrame& left,
                               const phototools::PhotoFrame& right) {
        cv::Mat both;
        cv::hconcat(left.bgr, right.bgr, both);
        return vztest::ToImage(both);
    };
    const phototools::PhotoFrame wall = phototools::MakePhotoFrame(*set, -1, 99);
    double time = 0;
    std::vector<std::pair<int, phototools::PhotoFrame>> shown;
    for (int target = 0; target < TARGETS && shown.size() < 2; ++target) {
        phototools::PhotoFrame f =
            phototools::MakePhotoFrame(*set, target, SEED * 11 + uint64_t(target));
        const bool left = shown.empty();
        tracker->Process(blank, time += 1.0 / 30, false);
        const auto& seen = tracker->Process(left ? sideBySide(f, wall) : sideBySide(wall, f),
                                            time += 1.0 / 30, false);
        if (seen[size_t(target)].status == TrackingStatus::Detected &&
            WorstCorner(seen[size_t(target)], f.corners, left ? 0 : 640) <= NEAR)
            shown.emplace_back(target, std::move(f));
    }
    ASSERT_EQ(shown.size(), 2u);
    const auto& [a, first] = shown[0];
    const auto& [b, second] = shown[1];
    tracker->Process(blank, time += 1.0 / 30, false);
    // The first alone, then both.
    for (int i = 0; i < 5; ++i) tracker->Process(sideBySide(first, wall), time += 1.0 / 30, false);
    ASSERT_EQ(tracker->Process(sideBySide(first, wall), time += 1.0 / 30, false)[size_t(a)].status,
              TrackingStatus::Tracked);
    bool foundSecond = false;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const auto& seen = tracker->Process(sideBySide(first, second), time += 1.0 / 30, false);
        EXPECT_EQ(seen[size_t(a)].status, TrackingStatus::Tracked);
        EXPECT_LE(WorstCorner(seen[size_t(a)], first.corners, 0), NEAR);
        foundSecond = foundSecond || seen[size_t(b)].status == TrackingStatus::Detected;
        if (foundSecond) {
            EXPECT_TRUE(HasPose(seen[size_t(b)].status));
            EXPECT_LE(WorstCorner(seen[size_t(b)], second.corners, 640), NEAR);
        }
        for (size_t t = 0; t < seen.size(); ++t) {
            if (int(t) == a || int(t) == b) continue;
            EXPECT_EQ(seen[t].status, TrackingStatus::NoPose) << seen[t].name;
        }
    }
    EXPECT_TRUE(foundSecond);
}

}  // namespace

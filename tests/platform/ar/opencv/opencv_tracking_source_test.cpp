// The tracking source handed each next frame while the current one is drawn:
// run on its own thread, it reports what the same source run serially reports,
// frame for frame, status and pose; a tracking begun for one time is not
// reported at another; and one settled is waited for and dropped.
#include "platform/ar/opencv/opencv_tracking_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ar/image_target.h"
#include "platform/core/world.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine;
using namespace engine::ar;

constexpr double DT = 1.0 / 30.0;
constexpr int FRAMES = 40;

// A 0.5 m picture that comes into view, slides out of the frame and comes back.
struct Clip {
    cv::Mat picture = vztest::CollagePicture(11);
    std::vector<cv::Mat> frames;  // grey, as a camera frame's luma plane
    Clip() {
        for (int i = 0; i < FRAMES; ++i) {
            const float left = i < 4    ? -2000.0f
                               : i < 14 ? 120.0f + 3 * i
                               : i < 24 ? 60.0f * i
                               : i < 28 ? -2000.0f
                                        : 130.0f;
            const float side = 280, top = 350;
            frames.push_back(vztest::Grey(
                vztest::Warped(picture,
                               vztest::OntoQuad(picture.size(), {{left, top},
                                                                 {left + side, top},
                                                                 {left + side, top + side},
                                                                 {left, top + side}}),
                               {540, 960}, uint64_t(i + 1))));
        }
    }
    // The tracker's search index is built from the random state of the thread
    // that makes it: every run starts from the same one, as a new process does.
    std::unique_ptr<ImageTracker> Tracker() const {
        cv::theRNG().state = 0xffffffff;
        TrackerTarget t;
        t.name = "collage";
        t.physicalWidth = 0.5f;
        t.image = vztest::ToImage(picture);
        return std::make_unique<ImageTracker>(std::vector<TrackerTarget>{t}, CameraIntrinsics{});
    }
    // The frame's luma at a run's time (the first step is at DT).
    LumaView At(double seconds) const {
        const int i = int(seconds / DT + 0.5) - 1;
        if (i < 0 || i >= FRAMES) return {};
        const cv::Mat& f = frames[size_t(i)];
        return LumaView{f.data, f.cols, f.rows, ptrdiff_t(f.step[0]), true};
    }
};

struct Seen {
    TrackingStatus status;
    glm::vec3 position;
    bool operator==(const Seen&) const = default;
};

// Each frame's status and position of the target, the source begun for the
// next frame in each frame's Render phase, as the player does; the device
// tracker stops for a few frames so that the state handed ahead matters.
std::vector<Seen> Track(const Clip& clip, bool threaded) {
    World world;
    ArSession::Install(world);
    ArSession& session = ArSession::Of(world);
    auto* target = world.CreateNode("ImageTarget")->AddComponent<ImageTarget>();
    target->targetName = "collage";
    auto* source =
        static_cast<OpenCvTrackingSource*>(session.AddSource(std::make_unique<OpenCvTrackingSource>(
            clip.Tracker(), [&](double t) { return clip.At(t); }, threaded)));
    const Registration ahead = world.AddFrameHook(FramePhase::Render, [&](World& w) {
        source->Begin(w.time().realtimeSinceStartup + DT, session.deviceTrackerRunning());
    });
    std::vector<Seen> seen;
    for (int i = 0; i < FRAMES; ++i) {
        if (i == 18) session.GetPositionalDeviceTracker()->Stop();
        if (i == 22) session.GetPositionalDeviceTracker()->Start();
        world.Step(DT);
        seen.push_back({target->status(), target->node()->position()});
    }
    return seen;
}

TEST(OpenCvTrackingSource, ThreadedReportsWhatSerialReportsFrameForFrame) {
    const Clip clip;
    const std::vector<Seen> serial = Track(clip, false);
    const std::vector<Seen> threaded = Track(clip, true);
    ASSERT_EQ(serial.size(), threaded.size());
    for (size_t i = 0; i < serial.size(); ++i)
        EXPECT_EQ(serial[i], threaded[i]) << "frame " << i << ": " << StatusName(serial[i].status)
                                          << " against " << StatusName(threaded[i].status);
    // The clip is not all one status: finding and losing were compared.
    int changes = 0;
    for (size_t i = 1; i < serial.size(); ++i) changes += serial[i].status != serial[i - 1].status;
    EXPECT_GE(changes, 3);
    EXPECT_EQ(Track(clip, true), threaded) << "a threaded run repeats itself";
}

TEST(OpenCvTrackingSource, ATrackingBegunForAnotherTimeIsAnError) {
    const Clip clip;
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "serial");
        World world;
        ArSession::Install(world);
        auto* source = static_cast<OpenCvTrackingSource*>(
            ArSession::Of(world).AddSource(std::make_unique<OpenCvTrackingSource>(
                clip.Tracker(), [&](double t) { return clip.At(t); }, threaded)));
        source->Begin(5 * DT, true);
        world.Step(DT);
        EXPECT_EQ(world.log().ErrorCount(), 1);
        EXPECT_TRUE(world.log().Contains("image tracking was begun for"));
    }
}

// The player's World lets the camera frame go before the session's sources:
// a tracking begun for the next frame must be waited for and dropped first
// (the sanitizers' build sees the tracker read the freed plane otherwise).
TEST(OpenCvTrackingSource, SettledItReadsThePlaneNoMoreAndReportsNothingBegun) {
    const Clip clip;
    World world;
    ArSession::Install(world);
    auto plane = std::make_unique<cv::Mat>(clip.frames[10].clone());
    auto* source = static_cast<OpenCvTrackingSource*>(
        ArSession::Of(world).AddSource(std::make_unique<OpenCvTrackingSource>(
            clip.Tracker(),
            [&](double) {
                return plane ? LumaView{plane->data, plane->cols, plane->rows,
                                        ptrdiff_t(plane->step[0]), true}
                             : LumaView{};
            },
            true)));
    // Begun for another time than the next step's: delivered, it would be an error.
    source->Begin(5 * DT, true);
    source->Settle();
    plane.reset();
    world.Step(DT);
    EXPECT_EQ(world.log().ErrorCount(), 0);
}

}  // namespace

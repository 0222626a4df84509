/*
 * Drives a slope picture's anchor through tracking events in a small simulated world and checks
 * its status, countdown and tracking point against a fixed clock. Each case builds a fresh
 * Picture, so no clock or countdown carries over to the next. The timing tests step to a chosen
 * frame, report an event through the session at that frame's time, then step on and read the
 * anchor. The first test calls the anchor's handler directly, and the last takes its events from a
 * recorded session. Expected frames are counted from the event: 30 s is 900 frames.
 */
#include "slope/slope_image_anchor_v.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ar/ar_session.h"
#include "platform/ar/replay/session_replay.h"
#include "platform/routine/routine_runner.h"
#include "platform/services/standard_services.h"
#include "support/world_fixture.h"

namespace vztest {

using engine::ar::ArSession;
using engine::ar::ImageTarget;
using engine::ar::Pose;
using engine::ar::TrackingStatus;
using TS = SlopeImageAnchorV::TRACKINGSTATUS;

namespace {

const char* Name(TS s) {
    switch (s) {
        case TS::TRACKINGSTATUS_LOST:
            return "LOST";
        case TS::TRACKINGSTATUS_TRACKED:
            return "TRACKED";
        case TS::TRACKINGSTATUS_EXTENDTRACKED:
            return "EXTENDTRACKED";
    }
    // Reached only by a value outside the three cases above; the text then shows up as "?" in a
    // comparison.
    return "?";
}

// A slope picture: an image target with its anchor, in a World of its own,
// stepped at 30 frames per second (frame k runs at k/30 s).
struct Picture {
    explicit Picture(float timeout = 30) {
        engine::InstallStandardServices(world);
        engine::Node* n = world.CreateNode("Anchor01");
        target = n->AddComponent<ImageTarget>();
        target->targetName = "slope01";
        anchor = n->AddComponent<SlopeImageAnchorV>();
        // Set before the first step, so the timeout is in place when Start runs.
        anchor->TimeoutDuration = timeout;
        world.Step(kDt);  // Start: the anchor registers
    }
    static constexpr double kDt = 1.0 / 30.0;
    engine::World world;
    // Both point at components on a node of `world`, so they are of use only as long as this
    // Picture lives.
    ImageTarget* target;
    SlopeImageAnchorV* anchor;

    // A tracking event between frames: it happens at the clock of the last frame.
    void Event(TrackingStatus s) { ArSession::Of(world).ReportTarget("slope01", s, Pose{}); }
    // Does nothing when the frame has already been reached: the clock only goes forward, and a
    // second ToFrame(30) adds no step.
    void ToFrame(uint64_t frame) {
        while (world.time().frameCount < frame) world.Step(kDt);
    }
    uint64_t frame() const { return world.time().frameCount; }
    TS status() const { return anchor->trackingStatus(); }
};

}  // namespace

TEST(SlopeImageAnchorV, EachTrackingEventSetsTheStatusAndOnlyExtendedTrackingLeavesACountdown) {
    struct Case {
        int sdkStatus;
        TS expected;
        bool countdown;
    };
    for (const Case& c : std::vector<Case>{
             {0, TS::TRACKINGSTATUS_LOST, false},
             {1, TS::TRACKINGSTATUS_LOST, false},
             {2, TS::TRACKINGSTATUS_TRACKED, false},
             {3, TS::TRACKINGSTATUS_TRACKED, false},
             {4, TS::TRACKINGSTATUS_EXTENDTRACKED, true},
             {7, TS::TRACKINGSTATUS_LOST, false},  // a status the SDK may add one day
         }) {
        Picture p;
        // Extended tracking comes first, so that an expected LOST cannot simply be the starting
        // status. It also means that a count of 0 shows a running countdown being ended, and a
        // count of 1 for status 4 shows it being replaced, not doubled.
        p.anchor->OnTrackableStateChanged(TrackingStatus::Tracked, TrackingStatus::ExtendedTracked);
        // The previous status plays no part.
        p.anchor->OnTrackableStateChanged(TrackingStatus::Detected,
                                          static_cast<TrackingStatus>(c.sdkStatus));
        EXPECT_EQ(p.status(), c.expected) << c.sdkStatus;
        p.world.Step(Picture::kDt);
        EXPECT_EQ(engine::RoutineRunner::Of(p.world).Count(), c.countdown ? 1u : 0u) << c.sdkStatus;
    }
}

TEST(SlopeImageAnchorV, AFreshAnchorIsLostAndStaysSoWithoutAnImageTarget) {
    Picture p;
    EXPECT_EQ(p.status(), TS::TRACKINGSTATUS_LOST);

    // This node has no ImageTarget, so nothing can report to its anchor. Running five frames takes
    // the anchor through its start, which must neither change the status nor log an error.
    engine::Node* bare = p.world.CreateNode("Bare");
    auto* alone = bare->AddComponent<SlopeImageAnchorV>();
    EXPECT_EQ(alone->trackingStatus(), TS::TRACKINGSTATUS_LOST);
    p.world.RunFrames(5, Picture::kDt);
    EXPECT_EQ(alone->trackingStatus(), TS::TRACKINGSTATUS_LOST);
    EXPECT_EQ(p.world.log().ErrorCount(), 0);
}

TEST(SlopeImageAnchorV, ExtendedTrackingFallsToLostAtTheFirstFrameAtOrAfterTheTimeout) {
    // Start frames where single-precision time would fall one frame late
    // (63, 70, 100, 1001) as well as round ones.
    struct Case {
        uint64_t eventFrame;
        float timeout;
        uint64_t framesToLost;
    };
    for (const Case& c : std::vector<Case>{
             {30, 30, 900},
             {63, 30, 900},
             {70, 30, 900},
             {100, 30, 900},
             {1001, 30, 900},
             {45, 2.5f, 75},
             {45, 0.05f, 2}  // 0.05 s lies between frames: the later one
         }) {
        Picture p(c.timeout);
        p.ToFrame(c.eventFrame);
        p.Event(TrackingStatus::ExtendedTracked);
        // One frame short of the deadline, so that the two checks pin the exact frame. With the
        // event at 45 and 2.5 s, frame 119 is still extended and frame 120 is lost; 0.05 s is 1.5
        // frames, so frame 46 holds and frame 47 is lost.
        p.ToFrame(c.eventFrame + c.framesToLost - 1);
        EXPECT_EQ(p.status(), TS::TRACKINGSTATUS_EXTENDTRACKED)
            << c.eventFrame << " timeout " << c.timeout;
        p.world.Step(Picture::kDt);
        EXPECT_EQ(p.status(), TS::TRACKINGSTATUS_LOST) << c.eventFrame << " timeout " << c.timeout;
    }
}

TEST(SlopeImageAnchorV, EveryExtendedEventRestartsTheCountdown) {
    Picture p;
    p.ToFrame(30);  // t = 1
    p.Event(TrackingStatus::ExtendedTracked);
    p.ToFrame(630);  // t + 20
    p.Event(TrackingStatus::Tracked);
    p.Event(TrackingStatus::ExtendedTracked);
    // The first countdown alone would have ended at frame 930. The one begun at 630 ends at 630 +
    // 900 = 1530, so the status must still hold here.
    p.ToFrame(1529);
    EXPECT_EQ(p.status(), TS::TRACKINGSTATUS_EXTENDTRACKED);
    p.ToFrame(1530);  // t + 50
    EXPECT_EQ(p.status(), TS::TRACKINGSTATUS_LOST);
}

TEST(SlopeImageAnchorV, DetectedBeforeTheTimeoutEndsTheCountdownForGood) {
    Picture p;
    p.Event(TrackingStatus::ExtendedTracked);
    p.ToFrame(300);
    p.Event(TrackingStatus::Detected);
    // The countdown begun at frame 1 would have run out at frame 901; going on to 3300 shows that
    // it cannot end the tracked status later.
    p.ToFrame(300 + 30 * 100);
    EXPECT_EQ(p.status(), TS::TRACKINGSTATUS_TRACKED);
    EXPECT_EQ(engine::RoutineRunner::Of(p.world).Count(), 0u);
}

TEST(SlopeImageAnchorV, LosingThePictureKeepsTheMomentItWasLastTracked) {
    // Both kinds of loss must give the same result: the status alone changes, and the points for
    // recency still count from frame 30.
    for (TrackingStatus gone : {TrackingStatus::NoPose, TrackingStatus::Limited}) {
        Picture p;
        p.ToFrame(30);
        p.Event(TrackingStatus::Tracked);
        p.ToFrame(180);  // 5 s later
        p.Event(gone);
        EXPECT_EQ(p.status(), TS::TRACKINGSTATUS_LOST);
        // Recency of the tracked moment 5 s ago: 20 × (1 − 5/30).
        EXPECT_NEAR(p.anchor->GetTrackingPoint(), 20.0f * (1.0f - 5.0f / 30.0f), 1e-3f)
            << StatusName(gone);
    }
}

TEST(SlopeImageAnchorV, WithATimeoutOfZeroOrLessExtendedTrackingIsLostAtOnce) {
    for (float timeout : {0.0f, -5.0f}) {
        Picture p(timeout);
        // The status is read before another frame runs, so the fall to lost has to happen within
        // the event itself.
        p.Event(TrackingStatus::ExtendedTracked);
        EXPECT_EQ(p.status(), TS::TRACKINGSTATUS_LOST) << timeout;
        p.world.Step(Picture::kDt);
        EXPECT_EQ(engine::RoutineRunner::Of(p.world).Count(), 0u) << timeout;
        EXPECT_EQ(p.world.log().ErrorCount(), 0) << timeout;
    }
}

TEST(SlopeImageAnchorV, TheTrackingPointAddsStatusAndRecency) {
    // Start runs in frame 1 (1/30 s); events come at frame 30 (1 s).
    struct Case {
        const char* what;
        std::optional<TrackingStatus> event;
        uint64_t frame;
        float expected;
    };
    // Being tracked gives 20 points, and recency gives 20 × (1 − elapsed/30), down to 0. Tracked
    // 15 s ago makes 20 + 10 = 30; extended tracking has recency alone, so 10. An anchor never
    // tracked starts at 40 instead, has 20 after one timeout and 0 after two, and does not go
    // negative.
    for (const Case& c : std::vector<Case>{
             {"never tracked, just started", std::nullopt, 1, 40},
             {"never tracked, one timeout on", std::nullopt, 1 + 900, 20},
             {"never tracked, two timeouts on", std::nullopt, 1 + 1800, 0},
             {"never tracked, long after", std::nullopt, 1 + 6000, 0},
             {"just tracked", TrackingStatus::Tracked, 30, 40},
             {"tracked 15 s ago", TrackingStatus::Tracked, 30 + 450, 30},
             {"just extended", TrackingStatus::ExtendedTracked, 30, 20},
             {"extended 15 s ago", TrackingStatus::ExtendedTracked, 30 + 450, 10},
             {"extended, timed out", TrackingStatus::ExtendedTracked, 30 + 900, 0},
         }) {
        Picture p;
        if (c.event) {
            p.ToFrame(30);
            p.Event(*c.event);
        }
        p.ToFrame(c.frame);
        EXPECT_NEAR(p.anchor->GetTrackingPoint(), c.expected, 1e-3f) << c.what;
    }
}

TEST(SlopeImageAnchorV, FollowsARecordedSession) {
    Picture p;
    const std::string text = R"({"entries": [
        {"time": 0.5, "kind": "target", "target": "slope01", "status": "tracked", "pose": {"position": [0, 0, 2]}},
        {"time": 1, "kind": "target", "target": "slope01", "status": "extended_tracked"},
        {"time": 21, "kind": "target", "target": "slope01", "status": "tracked"},
        {"time": 21, "kind": "target", "target": "slope01", "status": "extended_tracked"},
        {"time": 60, "kind": "target", "target": "slope01", "status": "detected"},
        {"time": 61, "kind": "target", "target": "slope01", "status": "extended_tracked"},
        {"time": 62, "kind": "deviceTracker", "available": true, "active": false},
        {"time": 63, "kind": "target", "target": "slope01", "status": "extended_tracked"}
    ]})";
    // A recorded time s lands on frame 1 + 30 × s, so 0.5 is frame 16. The pair at 21 restarts the
    // countdown at frame 631, which gives LOST at 1531. At 62 the device tracker turns inactive,
    // long before the countdown from 1831 could end, and the extended report at 63 does not bring
    // the status back.
    engine::ar::SessionReplay::Attach(p.world, engine::ar::ParseSession(text, "slope01.json"));
    std::vector<std::string> changes;
    TS last = p.status();
    while (p.frame() < 64 * 30) {
        p.world.Step(Picture::kDt);
        // The status is compared once a frame, so the tracked and extended events that share time
        // 21 leave no entry: the frame ends as it began, extended.
        if (p.status() != last)
            changes.push_back(std::to_string(p.frame()) + " " + Name(last = p.status()));
    }
    // The replay's clock starts with the first frame after Attach (frame 1 here).
    EXPECT_EQ(changes,
              (std::vector<std::string>{"16 TRACKED", "31 EXTENDTRACKED", "1531 LOST",
                                        "1801 TRACKED", "1831 EXTENDTRACKED", "1861 LOST"}));
    EXPECT_EQ(p.world.log().ErrorCount(), 0);
}

}  // namespace vztest

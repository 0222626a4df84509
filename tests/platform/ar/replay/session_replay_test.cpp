/*
 * Plays short recorded sessions into a world and checks in which frame each entry arrives. JSON
 * text goes through ParseSession into SessionReplay::Attach, then RunToEnd steps the world by kDt,
 * while a Watcher on the target's node turns what reaches it into strings such as "15 tracked".
 * Services and target node have to be in place before Attach, which refuses a session naming an
 * unknown target. An expected frame number is the entry's time multiplied by 30 and rounded up,
 * but at least 1.
 */
#include "platform/ar/replay/session_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ar/ar_session.h"
#include "platform/input/input.h"
#include "platform/input/input_state.h"
#include "support/core_world_fixture.h"

namespace vztest {

using engine::ar::ArSession;
using engine::ar::ImageTarget;
using engine::ar::ParseSession;
using engine::ar::SessionReplay;
using engine::ar::TrackingStatus;

namespace {

// Writes down, with the frame, every status change of the target it sits on
// and every tap and key it polls.
class Watcher : public engine::Behaviour, public engine::ar::ITrackableEventHandler {
    VZ_BEHAVIOUR(Watcher)
  public:
    std::vector<std::string> seen;
    void Start() override { GetComponent<ImageTarget>()->RegisterTrackableEventHandler(this); }
    void OnTrackableStateChanged(TrackingStatus, TrackingStatus current) override {
        Note(std::string(StatusName(current)));
    }
    void Update() override {
        if (engine::Input::GetMouseButtonDown(0)) {
            const glm::vec2 p = engine::Input::mousePosition();
            Note("tap " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        }
        // A recording may spell the key in upper case: the entry with "N" below is seen by this
        // poll for "n".
        if (engine::Input::GetKeyDown("n")) Note("key n");
    }
    void Note(const std::string& what) {
        seen.push_back(std::to_string(engine::Time::frameCount()) + " " + what);
    }
};

// std::to_string keeps six decimals, so 1.0 / 30 goes into the JSON as 0.033333, just under the
// time of frame 1.
std::string Tracked(double t, const char* status = "tracked") {
    return R"({"time": )" + std::to_string(t) +
           R"(, "kind": "target", "target": "poster", "status": ")" + status +
           R"(", "pose": {"position": [0, 0, 1]}})";
}

// What a replay delivers to: the AR session (statuses, poses) and the input
// state (taps, keys).
void InstallReplayServices(engine::World& world) {
    engine::ar::ArSession::Install(world);
    engine::InputState::Install(world);
}

}  // namespace

class Replay : public CoreWorldTest {
  protected:
    // Runs after the base has built `world` and before SetUp, so the services are there when the
    // Poster node is made.
    Replay() { InstallReplayServices(world); }
    Watcher* watcher = nullptr;
    void SetUp() override {
        engine::Node* n = Node("Poster");
        n->AddComponent<ImageTarget>()->targetName = "poster";
        watcher = n->AddComponent<Watcher>();
    }
    // `header` lands directly in front of "entries", so a non-empty one has to end with its own
    // comma.
    SessionReplay& Play(const std::string& entries, const std::string& header = "") {
        return SessionReplay::Attach(
            world, ParseSession("{" + header + "\"entries\": [" + entries + "]}", "t.json"));
    }
};

TEST_F(Replay, AnEntryFiresInTheFirstFrameWhoseTimeReachesIt) {
    // Frame k runs at k/30 s; frame 1 also runs the watcher's Start, after the
    // Events phase: it learns the status on registering.
    struct Case {
        double time;
        int frame;
    };
    // 0.05 s is 1.5 frames and waits for frame 2; 0.1 s is 3 frames and may not slip to 4 through
    // rounding of the clock; 1.01 s is 30.3 frames and fires in 31.
    for (const Case& c :
         std::vector<Case>{{0.0, 1}, {1.0 / 30, 1}, {0.05, 2}, {0.1, 3}, {1.0, 30}, {1.01, 31}}) {
        engine::World w;
        InstallReplayServices(w);
        engine::Node* n = w.CreateNode("Poster");
        n->AddComponent<ImageTarget>()->targetName = "poster";
        auto* watch = n->AddComponent<Watcher>();
        SessionReplay& replay = SessionReplay::Attach(
            w, ParseSession("{\"entries\": [" + Tracked(c.time) + "]}", "t.json"));
        replay.RunToEnd(w, kDt);
        // Two more frames past the end: the exact comparison below would show an entry that fired
        // again.
        w.RunFrames(2, kDt);
        EXPECT_EQ(watch->seen, std::vector<std::string>{std::to_string(c.frame) + " tracked"})
            << c.time;
    }
}

TEST_F(Replay, EntriesOfOneFrameFireInFileOrder) {
    SessionReplay& replay =
        Play(Tracked(0.5) + "," + Tracked(0.5, "extended_tracked") +
             R"(, {"time": 0.5, "kind": "target", "target": "poster", "status": "limited"})");
    replay.RunToEnd(world, kDt);
    EXPECT_EQ(watcher->seen,
              (std::vector<std::string>{"15 tracked", "15 extended_tracked", "15 limited"}));
    EXPECT_TRUE(replay.finished());
}

TEST_F(Replay, TapsAndKeysHoldForTheirFrameOnly) {
    // Times 0.1, 0.2 and 0.3 are frames 3, 6 and 9. The last tap gives no position and is still
    // expected at 540,960.
    SessionReplay& replay = Play(R"({"time": 0.1, "kind": "tap", "position": [540, 960]},
                                    {"time": 0.2, "kind": "key", "key": "N"},
                                    {"time": 0.3, "kind": "tap"})");
    replay.RunToEnd(world, kDt);
    Frames(3);
    EXPECT_EQ(watcher->seen,
              (std::vector<std::string>{"3 tap 540,960", "6 key n", "9 tap 540,960"}));
}

TEST_F(Replay, ExtendedTrackedBecomesNoPoseWhileTheDeviceTrackerIsStopped) {
    // The first extended_tracked passes because the tracker still runs. From 1.5 s it is inactive
    // and from 3.5 s unavailable, and each time the next extended_tracked arrives as no_pose. The
    // tracked at 3 s passes in between, which makes the second no_pose a change of status that the
    // watcher can note.
    SessionReplay& replay =
        Play(Tracked(0) + "," + Tracked(0.5, "extended_tracked") + "," + Tracked(1) + R"(,
        {"time": 1.5, "kind": "deviceTracker", "available": true, "active": false},
        {"time": 2, "kind": "target", "target": "poster", "status": "extended_tracked"},
        {"time": 3, "kind": "target", "target": "poster", "status": "tracked"},
        {"time": 3.5, "kind": "deviceTracker", "available": false},
        {"time": 4, "kind": "target", "target": "poster", "status": "extended_tracked"})");
    replay.RunToEnd(world, kDt);
    EXPECT_EQ(watcher->seen,
              (std::vector<std::string>{"1 tracked", "15 extended_tracked", "30 tracked",
                                        "60 no_pose", "90 tracked", "120 no_pose"}));
}

TEST_F(Replay, SessionEventsReachTheSession) {
    ArSession& session = ArSession::Of(world);
    int resumed = 0;
    session.RegisterOnPauseCallback(nullptr, [&](bool paused) { resumed += paused ? 0 : 1; });
    SessionReplay& replay = Play(R"({"time": 0, "kind": "arStarted"}, {"time": 1, "kind": "pause"},
                                    {"time": 2, "kind": "resume"})");
    Frame();
    EXPECT_TRUE(session.isStarted());
    EXPECT_NE(world.FindNode("BackgroundPlane"), nullptr);
    Seconds(1);
    EXPECT_TRUE(session.isPaused());
    replay.RunToEnd(world, kDt);
    EXPECT_FALSE(session.isPaused());
    EXPECT_EQ(resumed, 1);
}

TEST_F(Replay, ARunIsRepeatable) {
    const std::string entries = Tracked(0.2) + "," + Tracked(0.7, "extended_tracked") + R"(,
        {"time": 0.9, "kind": "tap", "position": [1, 2]},
        {"time": 1.3, "kind": "target", "target": "poster", "status": "no_pose"})";
    auto run = [&] {
        engine::World w;
        InstallReplayServices(w);
        engine::Node* n = w.CreateNode("Poster");
        n->AddComponent<ImageTarget>()->targetName = "poster";
        auto* watch = n->AddComponent<Watcher>();
        SessionReplay::Attach(
            w, ParseSession("{\"duration\": 2, \"entries\": [" + entries + "]}", "t.json"))
            .RunToEnd(w, kDt);
        // 2 s at 30 frames a second is 60, though the last entry fires at 1.3 s, in frame 39.
        EXPECT_EQ(w.time().frameCount, 60u) << "runs to the recording's duration";
        return watch->seen;
    };
    const auto first = run();
    // One note per entry; without this, two runs that both saw nothing would also compare equal.
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(run(), first);
}

TEST_F(Replay, AnUnknownTargetIsRefusedBeforeAnythingRuns) {
    // The valid arStarted comes before the misspelt target, so a replay that checked targets only
    // on reaching them would already have started the session.
    EXPECT_THROW(Play(R"({"time": 0, "kind": "arStarted"},
                         {"time": 0, "kind": "target", "target": "postr", "status": "no_pose"})"),
                 engine::ar::SessionError);
    Frames(2);
    EXPECT_FALSE(ArSession::Of(world).isStarted()) << "no entry of the refused session fired";
}

}  // namespace vztest

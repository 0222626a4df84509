/*
 * Drives an ArSession by hand, raising start, pause and resume on it, and checks what changes in
 * the session, its callbacks and the world. The fixture installs the session before each test
 * body. A session belongs to one World: Install makes or reconfigures it, while Find and Of look
 * it up.
 */
#include <gtest/gtest.h>

#include "platform/ar/ar_session.h"
#include "support/core_world_fixture.h"

namespace vztest {

using engine::ar::ArSession;
using engine::ar::FocusMode;

class ArSessionTest : public CoreWorldTest {
  protected:
    // Binds to the session made in the base's `world`, which is constructed before this member.
    ArSession& session = ArSession::Install(world);
};

TEST_F(ArSessionTest, TheWorldHasOneSession) {
    EXPECT_EQ(&ArSession::Of(world), &session);
    EXPECT_EQ(&ArSession::Current(), &session);
    // A program that installs its session after the scene has asked for one
    // configures that one.
    EXPECT_EQ(&ArSession::Install(world, {.deviceTrackerAvailable = false}), &session);
    EXPECT_EQ(session.GetPositionalDeviceTracker(), nullptr);
    // These options replace the earlier ones as a whole: availability is not named, so it goes
    // back to its default and the tracker is there again, though not running.
    ArSession::Install(world, {.deviceTrackerActive = false});
    ASSERT_NE(session.GetPositionalDeviceTracker(), nullptr);
    EXPECT_FALSE(session.deviceTrackerRunning());

    // Another World has its own, once installed: asking makes none.
    engine::World other;
    EXPECT_EQ(ArSession::Find(other), nullptr);
    EXPECT_THROW(ArSession::Of(other), engine::EngineError);
    ArSession::Install(other);
    EXPECT_NE(ArSession::Find(other), &session);
}

TEST_F(ArSessionTest, TheCameraReopensInNormalFocusOnStartAndResume) {
    // Leaves Normal first, so that the return to it on start can be seen.
    EXPECT_TRUE(session.SetFocusMode(FocusMode::ContinuousAuto));
    session.RaiseARStarted();
    EXPECT_EQ(session.focusMode(), FocusMode::Normal);

    EXPECT_TRUE(session.SetFocusMode(FocusMode::ContinuousAuto));
    session.RaisePause(true);
    EXPECT_EQ(session.focusMode(), FocusMode::ContinuousAuto) << "pausing leaves the mode alone";
    session.RaisePause(false);
    EXPECT_EQ(session.focusMode(), FocusMode::Normal);

    session.camera().supportedModes = {FocusMode::Normal};
    // An unsupported mode is refused with false, and the mode in use stays.
    EXPECT_FALSE(session.SetFocusMode(FocusMode::ContinuousAuto));
    EXPECT_EQ(session.focusMode(), FocusMode::Normal);
}

TEST_F(ArSessionTest, CallbacksRunInOrderAndStopWithTheirOwner) {
    std::vector<std::string> calls;
    engine::Node* a = Node("A");
    engine::Node* b = Node("B");
    session.RegisterOnPauseCallback(
        a, [&](bool p) { calls.push_back(std::string("a ") + (p ? "paused" : "resumed")); });
    session.RegisterOnPauseCallback(
        b, [&](bool p) { calls.push_back(std::string("b ") + (p ? "paused" : "resumed")); });
    session.RaisePause(true);
    // Destroying the owner node drops its callback, so the resume reaches only b.
    world.Destroy(a);
    session.RaisePause(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a paused", "b paused", "b resumed"}));

    // Started: a callback registered after the start still hears of it, once.
    int started = 0;
    session.RegisterARStartedCallback(b, [&] { ++started; });
    session.RaiseARStarted();
    // No start follows this registration, so the 10 can only come from an immediate call. A total
    // of 11 means each callback ran once; 1 would be a missed late call, 21 a doubled one.
    session.RegisterARStartedCallback(nullptr, [&] { started += 10; });
    EXPECT_EQ(started, 11);

    // A callback that throws is logged and the others still run.
    session.RegisterOnPauseCallback(b, [](bool) { throw engine::EngineError("camera busy"); });
    calls.clear();
    session.RaisePause(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"b paused"}));
    EXPECT_TRUE(log().Contains("camera busy"));
}

TEST_F(ArSessionTest, TheBackgroundPlaneIsMadeOnceWhenARStarts) {
    int ready = 0;
    session.onBackgroundPlaneReady = [&](engine::Node& n) {
        ++ready;
        EXPECT_EQ(n.name, "BackgroundPlane");
    };
    EXPECT_EQ(world.FindNode("BackgroundPlane"), nullptr);
    session.RaiseARStarted();
    // The second start must keep the plane of the first, leaving `ready` at 1.
    session.RaiseARStarted();
    engine::Node* plane = world.FindNode("BackgroundPlane");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(session.backgroundPlane(), plane);
    EXPECT_EQ(ready, 1);
}

TEST_F(ArSessionTest, AnAuthoredBackgroundPlaneIsUsed) {
    engine::Node* camera = Node("ARCamera");
    engine::Node* authored = Node("BackgroundPlane", camera);
    // An existing node of that name is taken even as a child of the camera.
    EXPECT_EQ(session.EnsureBackgroundPlane(), authored);
    EXPECT_EQ(world.FindNode("BackgroundPlane"), authored);
}

}  // namespace vztest

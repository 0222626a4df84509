/*
 * Checks when TovenikARCameraSetup takes effect and that it keeps the camera's focus mode across a
 * pause. The component does its work at its start, in the first frame after it is added, so the
 * tests run a frame before they look at the instance or raise session events. From then on it
 * reacts to the AR session, which the tests drive by a replay or by raising events directly.
 */
#include <gtest/gtest.h>

#include "ar/tovenik_ar_camera_setup.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/replay/session_replay.h"
#include "platform/services/standard_services.h"
#include "support/world_fixture.h"

namespace vztest {

using engine::ar::ArSession;
using engine::ar::FocusMode;

class CameraSetup : public WorldTest {};

TEST_F(CameraSetup, BeforeTheFirstFrameItPublishesItselfAndSetsThirtyFramesPerSecond) {
    auto* first = Node("First")->AddComponent<TovenikARCameraSetup>();
    EXPECT_FALSE(TovenikARCameraSetup::instance.get());
    // Makes sure the rate is not 30 to begin with, or the check after the frame would prove
    // nothing.
    EXPECT_NE(engine::Application::targetFrameRate(), 30);
    Frame();
    EXPECT_EQ(TovenikARCameraSetup::instance.get().get(), first);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    auto* second = Node("Second")->AddComponent<TovenikARCameraSetup>();
    EXPECT_EQ(TovenikARCameraSetup::instance.get().get(), first) << "only once it has started";
    Frame();
    EXPECT_EQ(TovenikARCameraSetup::instance.get().get(), second);
}

TEST_F(CameraSetup, KeepsContinuousAutoFocusAcrossStartPauseAndResume) {
    // Without the set-up the camera reopens in normal focus after a resume.
    struct Case {
        const char* what;
        bool withSetup;
        FocusMode expected;
    };
    for (const Case& c : std::vector<Case>{{"with the set-up", true, FocusMode::ContinuousAuto},
                                           {"without", false, FocusMode::Normal}}) {
        // Each case gets its own world, so no set-up or session state carries over from the case
        // before.
        engine::World w;
        engine::InstallStandardServices(w);
        if (c.withSetup) w.CreateNode("ARCamera")->AddComponent<TovenikARCameraSetup>();
        auto& replay = engine::ar::SessionReplay::Attach(
            w, engine::ar::ParseSession(R"({"entries": [{"time": 0, "kind": "arStarted"},
                                                        {"time": 1, "kind": "pause"},
                                                        {"time": 2, "kind": "resume"}]})",
                                        "pause.json"));
        ArSession& session = ArSession::Of(w);
        w.RunFrames(2, kDt);
        EXPECT_EQ(session.focusMode(), c.expected) << c.what << ", after the start";
        // Macro is neither case's expected mode. Without this step the later check would pass even
        // if the resume left the focus alone.
        session.SetFocusMode(FocusMode::Macro);  // something else moves it meanwhile
        replay.RunToEnd(w, kDt);
        EXPECT_EQ(session.focusMode(), c.expected) << c.what << ", after the resume";
        EXPECT_EQ(w.log().ErrorCount(), 0);
    }
}

TEST_F(CameraSetup, APauseLeavesTheFocusAlone) {
    Node("ARCamera")->AddComponent<TovenikARCameraSetup>();
    // Lets the component start first, so that it is there to hear the events raised by hand below.
    Frame();
    ArSession& session = ArSession::Of(world);
    session.RaiseARStarted();
    session.SetFocusMode(FocusMode::Infinity);
    // Infinity differs from the mode the set-up applies, so a set-up that acted on the pause as
    // well would show.
    session.RaisePause(true);
    EXPECT_EQ(session.focusMode(), FocusMode::Infinity);
}

}  // namespace vztest

#include "slope/slope_controller.h"

#include <gtest/gtest.h>

#include "ar/extend_tracking_manager.h"
#include "effects/post_fx_noise.h"
#include "effects/post_processing_glitch_manager.h"
#include "platform/ar/ar_session.h"
#include "platform/core/handheld_service.h"
#include "slope/scenes/slope_a_scene.h"
#include "slope/scenes/slope_c_scene_controller.h"
#include "slope/slope_display_reference.h"
#include "support/overlay_builder.h"
#include "support/scene_templates.h"
#include "support/world_fixture.h"

namespace vztest {

using engine::ar::Pose;
using engine::ar::TrackingStatus;
using engine::math::Euler;

// The slope with three displays and three anchors in priority order:
//   anchor 0 at display 2 with a group A scene (1 s animation),
//   anchor 1 at display 3 with a group C scene,
//   anchor 2 at display 1 with another template of anchor 0's scene class.
// The overlay's fade time is 0.5 s; frames are 1/30 s.
class Slope : public WorldTest {
  protected:
    SlopeController* slope = nullptr;
    engine::Node* worldNode = nullptr;
    PostProcessingGlitchManager* glitch = nullptr;
    PostFxNoise* noise = nullptr;
    UIcontrollerScript* ui = nullptr;
    SlopeImageAnchorV* anchor[3] = {};
    SlopeDisplayReference* displays = nullptr;
    const Pose poses[3] = {
        {{10, 1, 5}, Euler(0, 90, 0)}, {{-3, 0, 8}, Euler(10, 0, 5)}, {{0, 2, 2}, Euler(0, 0, 0)}};

    void SetUp() override {
        engine::Node* holder = WorldTest::Node("Displays");
        displays = holder->AddComponent<SlopeDisplayReference>();
        const glm::vec3 at[] = {{0, 0, 0}, {2, 0, 1}, {4, 0.5f, 2}};
        for (int i = 0; i < 3; ++i) {
            engine::Node* d = WorldTest::Node("Display" + std::to_string(i + 1), holder);
            d->SetLocalPosition(at[i]);
            d->SetLocalRotation(Euler(0, 30.0f * i, 0));
            displays->displays.Add(d);
        }
        worldNode = WorldTest::Node("World");
        engine::Node* camera = WorldTest::Node("Camera");
        noise = camera->AddComponent<PostFxNoise>();
        glitch = camera->AddComponent<PostProcessingGlitchManager>();
        WorldTest::Node("Tracking")->AddComponent<ExtendTrackingManager>();
        ui = BuildOverlay(world, 0.5f);

        ASlopeSceneController* templates[] = {
            MakeSceneTemplate<SlopeA_3_1SceneController>(world, "SceneA"),
            MakeSceneTemplate<SlopeC_1_1SceneController>(world, "SceneC"),
            MakeSceneTemplate<SlopeA_3_1SceneController>(world, "SceneA2"),
        };
        const int displayOf[] = {2, 3, 1};
        slope = WorldTest::Node("Slope")->AddComponent<SlopeController>();
        for (int i = 0; i < 3; ++i) {
            engine::Node* n = WorldTest::Node("Target" + std::to_string(i));
            n->AddComponent<engine::ar::ImageTarget>()->targetName = "t" + std::to_string(i);
            anchor[i] = n->AddComponent<SlopeImageAnchorV>();
            anchor[i]->displayReferenceAt = displayOf[i];
            anchor[i]->linkedScenes.Add(templates[i]);
            slope->anchors.Add(anchor[i]);
        }
        slope->worldObject = worldNode;
        SetRefField(*slope, "glitchManager", glitch);
        glitch->SetEffectEnabled(true);  // the controller switches it off before the first frame
        Frame();
    }

    const engine::HandheldService& handheld() {
        return world.context().require<engine::HandheldService>();
    }
    void Report(int i, TrackingStatus s) {
        engine::ar::ArSession::Of(world).ReportTarget("t" + std::to_string(i), s, poses[i]);
    }
    ASlopeSceneController* scene() { return slope->currentScene(); }
    int ScenesUnderWorld() {
        int n = 0;
        for (auto& c : worldNode->children())
            if (c && c->GetComponent<ASlopeSceneController>()) ++n;
        return n;
    }
    bool Playing(ASlopeSceneController* s) {
        return s->GetComponent<engine::Animator>()->enabled();
    }
    // The scene stands on anchor i's picture: its node's world pose is the target's.
    void ExpectOnPicture(ASlopeSceneController* s, int i) {
        engine::Node* target = anchor[i]->node();
        EXPECT_NEAR(glm::distance(s->node()->position(), target->position()), 0.0f, 1e-4f);
        EXPECT_TRUE(engine::math::SameRotation(s->node()->rotation(), target->rotation(), 1e-4f));
    }
};

TEST_F(Slope, BeforeTheFirstFrameTheGlitchIsOffAndTheOverlayFound) {
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_FALSE(noise->on);
    EXPECT_EQ(slope->UIcontrollerObject.get(), ui->node());
}

TEST_F(Slope, TheRoadOfOneEvent) {
    Frames(15);  // the first page is fully shown at frame 16
    ASSERT_TRUE(engine::ar::ArSession::Of(world).deviceTrackerRunning());
    Report(0, TrackingStatus::Tracked);
    Frame();  // frame 17: the hand-over, the switch, the glitch at 0.5, the alignment
    EXPECT_FALSE(engine::ar::ArSession::Of(world).deviceTrackerRunning());
    EXPECT_EQ(handheld().vibrationFrames(), std::vector<uint64_t>{17});
    ASSERT_NE(scene(), nullptr);
    EXPECT_EQ(scene()->node()->parent(), worldNode);
    EXPECT_FALSE(Playing(scene()));  // idle until the peak
    EXPECT_TRUE(glitch->effectEnabled());
    EXPECT_TRUE(noise->on);
    EXPECT_EQ(glitch->intensity(), 0.5f);
    EXPECT_EQ(noise->intensity(), 0.5f);
    Frames(2);
    EXPECT_FALSE(Playing(scene()));
    EXPECT_GT(glitch->intensity(), 0.5f);
    Frame();  // frame 20, 0.1 s later: the peak and the play at display 2
    EXPECT_TRUE(Playing(scene()));
    EXPECT_EQ(glitch->intensity(), 1.0f);
    EXPECT_EQ(scene()->displayId(), 2);
    ExpectOnPicture(scene(), 0);
    Frames(5);
    EXPECT_TRUE(glitch->effectEnabled());
    Frame();  // frame 26, 0.2 s after the peak: off
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_FALSE(noise->on);
    EXPECT_EQ(glitch->intensity(), 0.0f);
    EXPECT_FLOAT_EQ(ui->UIsceneNo, 2.0f);
    Frames(6);  // frame 32, T after the hand-over call: the shown page fades
    EXPECT_EQ(ui->UIsceneNo, 5.0f);
    EXPECT_EQ(handheld().vibrationCount(), 1);
    EXPECT_EQ(ScenesUnderWorld(), 1);
}

TEST_F(Slope, TheEarlierAnchorDecidesWhateverTheStatuses) {
    Report(1, TrackingStatus::Tracked);
    // Written on the anchor itself: the session would drop an extended-tracked
    // target once the controller has switched the device tracker off.
    anchor[0]->SetTrackingStatus(SlopeImageAnchorV::TRACKINGSTATUS::TRACKINGSTATUS_EXTENDTRACKED);
    anchor[0]->node()->SetPosition({7, 0, 1});
    Frames(4);
    EXPECT_STREQ(scene()->ClassName(), "SlopeA_3_1SceneController");
    EXPECT_EQ(scene()->displayId(), 2);
    ExpectOnPicture(scene(), 0);
}

TEST_F(Slope, ASameClassAnchorTakesOverWithoutATransition) {
    Report(0, TrackingStatus::Tracked);
    Frames(10);
    ASlopeSceneController* first = scene();
    Report(0, TrackingStatus::NoPose);
    Report(2, TrackingStatus::Tracked);
    Frame();
    EXPECT_EQ(scene(), first);
    EXPECT_EQ(handheld().vibrationCount(), 1);
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_EQ(scene()->displayId(), 1);
    ExpectOnPicture(scene(), 2);
}

TEST_F(Slope, ADifferentClassSwitchesUnderTheGlitch) {
    Report(0, TrackingStatus::Tracked);
    Frames(10);
    ASlopeSceneController* first = scene();
    Report(0, TrackingStatus::NoPose);
    Report(1, TrackingStatus::Tracked);
    Frame();
    EXPECT_EQ(handheld().vibrationCount(), 2);
    EXPECT_EQ(slope->previousScene(), first);
    EXPECT_TRUE(Playing(first));  // the old scene plays on until the swap
    Frames(3);
    EXPECT_STREQ(scene()->ClassName(), "SlopeC_1_1SceneController");
    EXPECT_EQ(slope->previousScene(), nullptr);
    Frame();
    EXPECT_EQ(ScenesUnderWorld(), 1);
    ExpectOnPicture(scene(), 1);
}

TEST_F(Slope, AllLostClearsTheSceneAndAFindStartsOver) {
    Report(0, TrackingStatus::Tracked);
    Frames(10);
    ASlopeSceneController* first = scene();
    const glm::vec3 pose = worldNode->position();
    Report(0, TrackingStatus::NoPose);
    Frame();
    EXPECT_EQ(scene(), nullptr);
    EXPECT_TRUE(Playing(first));  // keeps playing under the rising glitch
    Frames(3);                    // the swap: stopped and destroyed
    EXPECT_EQ(ScenesUnderWorld(), 0);
    EXPECT_TRUE(worldNode->activeSelf());
    Frames(6);
    EXPECT_FALSE(worldNode->activeSelf());
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_EQ(worldNode->position(), pose);  // no anchor: the pose stays
    engine::ar::ArSession::Of(world).GetPositionalDeviceTracker()->Start();
    Report(0, TrackingStatus::Tracked);
    Frame();
    EXPECT_TRUE(worldNode->activeSelf());
    EXPECT_EQ(handheld().vibrationCount(), 2);
    EXPECT_FALSE(engine::ar::ArSession::Of(world).deviceTrackerRunning());  // switched off again
    Frames(3);
    EXPECT_TRUE(Playing(scene()));
}

TEST_F(Slope, AnEndedSceneReplaysAtTheSameDisplay) {
    Report(0, TrackingStatus::Tracked);
    Frames(4);  // playing from frame 5
    ASlopeSceneController* s = scene();
    Frames(29);
    EXPECT_EQ(log().Count("========2"), 0);
    Frame();  // the 1 s animation ends
    EXPECT_EQ(log().Count("---OnEnd---"), 1);
    EXPECT_EQ(log().Count("========2"), 1);
    EXPECT_FALSE(Playing(s));  // stopped at once
    EXPECT_TRUE(glitch->effectEnabled());
    Frames(3);
    EXPECT_TRUE(Playing(s));
    // Replayed from the tween's completion in this frame, and posed in it too:
    // one frame of the 1 s state has played.
    EXPECT_NEAR(s->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime,
                float(kDt), 1e-6f);
    EXPECT_EQ(s->displayId(), 2);
    EXPECT_EQ(scene(), s);
    Frames(6);
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_TRUE(worldNode->activeSelf());
    Frames(30);
    EXPECT_EQ(log().Count("========2"), 2);
}

TEST_F(Slope, ASwitchBeforeTheSwapTakesOverTheEarlierTransition) {
    Report(0, TrackingStatus::Tracked);
    Frame();
    ASlopeSceneController* first = scene();
    Frame();
    const float midway = glitch->intensity();
    Report(0, TrackingStatus::NoPose);
    Report(1, TrackingStatus::Tracked);
    Frame();  // the second switch: the first clone (never played) becomes _prev
    EXPECT_EQ(slope->previousScene(), first);
    EXPECT_GE(glitch->intensity(), midway);  // continues, no fall back to 0.5
    Frames(3);
    EXPECT_STREQ(scene()->ClassName(), "SlopeC_1_1SceneController");
    EXPECT_EQ(scene()->OnEnd.Count(), 1);  // subscribed once: only one swap ran
    EXPECT_EQ(ScenesUnderWorld(), 1);
    Frames(6);
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_EQ(log().ErrorCount(), 0);
}

// A switch that starts while an earlier transition is under way, at every
// frame of that transition: from the switch until the new clone plays, the
// clone is never seen with the glitch off or below its start strength (the
// earlier fall, taken over late, is almost clear), and in the end one scene
// plays, subscribed once, with the glitch off.
enum class Earlier { FirstFind, Replay, Clearing };
struct TakeOverCase {
    Earlier earlier;
    int framesLater;  // after the frame that started the earlier transition
};
void PrintTo(const TakeOverCase& c, std::ostream* os) {
    const char* names[] = {"FirstFind", "Replay", "Clearing"};
    *os << names[int(c.earlier)] << "+" << c.framesLater;
}

class SlopeTakeOver : public Slope, public ::testing::WithParamInterface<TakeOverCase> {};

TEST_P(SlopeTakeOver, TheNewCloneIsCoveredUntilItPlays) {
    const TakeOverCase c = GetParam();
    Report(0, TrackingStatus::Tracked);
    Frame();  // the first find's switch
    if (c.earlier == Earlier::Replay) {
        Frames(33);  // the 1 s scene ends: its replay starts
        ASSERT_EQ(log().Count("========2"), 1);
    } else if (c.earlier == Earlier::Clearing) {
        Frames(10);
        Report(0, TrackingStatus::NoPose);
        Frame();  // all lost: the clearing transition
        ASSERT_EQ(scene(), nullptr);
        engine::ar::ArSession::Of(world).GetPositionalDeviceTracker()->Start();
    }
    Frames(c.framesLater);
    Report(0, TrackingStatus::NoPose);
    Report(1, TrackingStatus::Tracked);
    for (int f = 0; f < 12; ++f) {
        Frame();
        ASSERT_NE(scene(), nullptr);
        if (scene()->OnEnd.Count() > 0) continue;  // subscribed at its swap: playing
        EXPECT_TRUE(glitch->effectEnabled()) << "frame " << f << " of the switch";
        EXPECT_GE(glitch->intensity(), 0.5f) << "frame " << f << " of the switch";
    }
    EXPECT_STREQ(scene()->ClassName(), "SlopeC_1_1SceneController");
    EXPECT_TRUE(Playing(scene()));
    EXPECT_EQ(scene()->OnEnd.Count(), 1);
    EXPECT_EQ(ScenesUnderWorld(), 1);
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_EQ(log().ErrorCount(), 0);
}

std::vector<TakeOverCase> TakeOverCases() {
    std::vector<TakeOverCase> cases;
    // 0.1 s rise and 0.2 s fall: the earlier transition spans 9 frames.
    for (Earlier e : {Earlier::FirstFind, Earlier::Replay, Earlier::Clearing})
        for (int k = 0; k < 9; ++k) cases.push_back({e, k});
    return cases;
}
INSTANTIATE_TEST_SUITE_P(EveryFrame, SlopeTakeOver, ::testing::ValuesIn(TakeOverCases()));

TEST_F(Slope, AReplayWhoseSceneIsReplacedDoesNothing) {
    Report(0, TrackingStatus::Tracked);
    Frames(34);  // the scene has ended: its replay is rising
    ASSERT_EQ(log().Count("========2"), 1);
    ASlopeSceneController* ended = scene();
    Report(0, TrackingStatus::NoPose);
    Report(1, TrackingStatus::Tracked);
    Frames(10);
    EXPECT_STREQ(scene()->ClassName(), "SlopeC_1_1SceneController");
    EXPECT_EQ(ScenesUnderWorld(), 1);
    EXPECT_NE(scene(), ended);
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(Slope, ADisplayOutsideTheListEndsTheStepWithTheEnginesError) {
    anchor[0]->displayReferenceAt = 9;
    Report(0, TrackingStatus::Tracked);
    Frame();
    EXPECT_GE(log().ErrorCount(), 1);
    EXPECT_TRUE(log().Contains("SlopeController on 'Slope', Update: display 9 is out of range"));
}

}  // namespace vztest

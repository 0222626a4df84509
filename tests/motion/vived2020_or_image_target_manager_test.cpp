// The motion-container manager in a scene of its own: four image targets
// whose found and lost events are bound to its handlers, as a scene file binds
// them, driven through the AR session; four containers, each with its sound
// and its renderer.
#include "motion/vived2020_or_image_target_manager.h"

#include <gmock/gmock.h>

#include <set>

#include "ar/extend_tracking_manager.h"
#include "effects/post_processing_bloom_manager.h"
#include "effects/post_processing_glitch_manager.h"
#include "motion/video_player_loop.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/image_target.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/media/video_player.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "support/vec_expect.h"
#include "support/world_fixture.h"

namespace vztest {
namespace {

using engine::ar::ArSession;
using engine::ar::Pose;
using engine::ar::TrackingStatus;
using Manager = Vived2020ORImageTargetManager;

// Counts targets as well as containers, since the scene has one target for each container.
constexpr int N = Manager::CONTAINER_NUM;

// Found and Lost report to the AR session, whose image targets call the manager's handlers with
// their target number. The handlers run inside the report, so tests read the manager straight
// after it. Only what the manager does in its frame step, such as moving the containers' root,
// needs a Frame() first.
class MotionScene : public WorldTest {
  protected:
    Manager* manager = nullptr;
    engine::Node* root = nullptr;
    engine::Node* containersRoot = nullptr;
    // Containers, sounds and materials are indexed by motion, targets by target number. The two
    // numberings are unrelated: which motion a target shows is drawn at each find.
    std::vector<engine::Node*> containers, targets;
    std::vector<engine::AudioSource*> sounds;
    std::vector<engine::Material*> materials;
    engine::AudioSource* glitchSound = nullptr;
    PostProcessingGlitchManager* glitch = nullptr;
    PostProcessingBloomManager* bloom = nullptr;
    VideoPlayerLoop* loop = nullptr;

    void SetUp() override { Build(); }

    engine::AudioSource* Sound(engine::Node* on) {
        auto* s = on->AddComponent<engine::AudioSource>();
        // Five seconds of silence: 8000 × 5 samples at 8000 a second. The tests look at a sound at
        // most about two seconds after its find, so one that has stopped was stopped by the
        // manager and did not run out.
        s->clip =
            engine::AudioClip::FromSamples("tone", std::vector<float>(8000 * 5, 0.0f), 1, 8000);
        return s;
    }

    // The tree is built inactive and switched on, as a scene load wakes it.
    void Build() {
        Node("Tracking")->AddComponent<ExtendTrackingManager>();
        engine::Node* camera = Node("Camera");
        glitch = camera->AddComponent<PostProcessingGlitchManager>();
        bloom = camera->AddComponent<PostProcessingBloomManager>();
        engine::Node* video = Node("Video");
        video->AddComponent<engine::VideoPlayer>();
        loop = video->AddComponent<VideoPlayerLoop>();
        glitchSound = Sound(Node("GlitchSound"));

        root = Node("Motion");
        // The manager is added before the targets exist and before its references are filled in.
        // Keeping the root inactive delays its creation step until the tree is complete.
        root->SetActive(false);
        containersRoot = Node("Containers", root);
        const char* names[N] = {"A_Container", "B_Container", "C_Container", "D_Container"};
        for (int m = 0; m < N; ++m) {
            containers.push_back(Node(names[m], containersRoot));
            sounds.push_back(Sound(containers.back()));
            materials.push_back(engine::Material::Create(nullptr, names[m]));
            auto* r = containers.back()->AddComponent<engine::MeshRenderer>();
            r->sharedMaterial = materials.back();
        }
        manager = root->AddComponent<Manager>();
        for (int i = 0; i < N; ++i) {
            targets.push_back(Node("ImageTarget" + std::to_string(i), root));
            auto* t = targets.back()->AddComponent<engine::ar::ImageTarget>();
            t->targetName = "ImageTarget" + std::to_string(i);
            // The last value is the argument handed to the handler, so each target reports its own
            // number.
            t->onTargetFound.AddBinding({manager, "handleTrackerFound", true, i});
            t->onTargetLost.AddBinding({manager, "handleTrackerLost", true, i});
        }
        manager->videoPlayerLoop = loop;
        manager->glitchManager = glitch;
        manager->bloomManager = bloom;
        manager->glitchSound = glitchSound;
        // Both lists are filled in container order, so one motion index selects matching entries
        // in the lists and in the containers.
        for (int m = 0; m < N; ++m) {
            manager->animationSounds.Add(sounds[size_t(m)]);
            manager->renderers.Add(containers[size_t(m)]->GetComponent<engine::MeshRenderer>());
        }
        root->SetActive(true);
        Frame();
    }

    // The picture of target i seen at `at`, or lost.
    void Found(int i, glm::vec3 at = {}) {
        ArSession::Of(world).ReportTarget("ImageTarget" + std::to_string(i),
                                          TrackingStatus::Tracked, Pose{at, {1, 0, 0, 0}});
    }
    void Lost(int i) {
        ArSession::Of(world).ReportTarget("ImageTarget" + std::to_string(i), TrackingStatus::NoPose,
                                          std::nullopt);
    }
    std::set<int> Shown() const {
        // Holds the motions whose container is itself switched on, whatever the state of its
        // parents.
        std::set<int> on;
        for (int m = 0; m < N; ++m)
            if (containers[size_t(m)]->activeSelf()) on.insert(m);
        return on;
    }
    bool Playing(int motion) const { return sounds[size_t(motion)]->isPlaying(); }
};

TEST_F(MotionScene, HidesTheContainersOnCreationAndALossBeforeAnyFindChangesNothing) {
    EXPECT_TRUE(Shown().empty());
    for (int i = 0; i < N; ++i) {
        // The session raises no lost event for a target that was never found, so the handler is
        // also called directly.
        Lost(i);  // no change of status: the picture was never found
        manager->handleTrackerLost(i);
    }
    Frame();
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(glitchSound->isPlaying());
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_FALSE(manager->isTracked());
    EXPECT_EQ(manager->currentIndex(), -1);
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(MotionScene, EveryRunOfFourFindsShowsEachMotionOnce) {
    std::vector<int> drawn;
    for (int k = 0; k < 4 * N; ++k) {
        // The targets take turns, 0 to 3, while the motions come from the table in its own order.
        const int target = k % N;
        Found(target);
        // On the first find no motion came before, which reads as -1.
        if (k == 0) {
            EXPECT_EQ(manager->prevMotionIndex(), -1);
        }
        const int motion = manager->currentMotionIndex();
        EXPECT_TRUE(containers[size_t(motion)]->activeSelf());
        EXPECT_TRUE(Playing(motion));
        drawn.push_back(motion);
        Frame();
        Lost(target);
        Frame();
    }
    // Run r covers finds r × 4 to r × 4 + 3; run 1 is finds 4 to 7. Four different motions in four
    // finds means that none is missing or repeated.
    for (int run = 0; run < 4; ++run) {
        const std::set<int> motions(drawn.begin() + run * N, drawn.begin() + (run + 1) * N);
        EXPECT_EQ(motions.size(), size_t(N)) << "run " << run;
    }
    // Two independent shuffles of four agree once in 24 times, so this check depends on the
    // World's seed.
    EXPECT_NE(std::vector<int>(drawn.begin(), drawn.begin() + N),
              std::vector<int>(drawn.begin() + N, drawn.begin() + 2 * N))
        << "each run is shuffled anew";
}

// The target number picks the density and the video segment, whatever motion
// the table gave.
TEST_F(MotionScene, TheTargetSetsItsDensityAndVideoSegmentOnTheDrawnMotion) {
    for (int k = 0; k < 2 * N; ++k) {
        // Counts down from 3 to 0, twice, so that target and motion numbers are unlikely to match
        // by accident; k = 5 gives 3 - 1 = 2.
        const int target = (N - 1) - k % N;
        SCOPED_TRACE("target " + std::to_string(target));
        Found(target);
        const int motion = manager->currentMotionIndex();
        // The material is chosen by motion but the density by target; mixing up the two indexes
        // fails here.
        EXPECT_FLOAT_EQ(materials[size_t(motion)]->GetFloat("_TextureDensity"),
                        Manager::TEXTURE_DENSITY[size_t(target)]);
        EXPECT_EQ(loop->videoIndex(), target);
        EXPECT_TRUE(bloom->effectEnabled());
        EXPECT_EQ(bloom->intensity(), 2.0f);
        Frame();
        Lost(target);
        Frame();
    }
    EXPECT_FLOAT_EQ(Manager::TEXTURE_DENSITY[0], 6.28f);
    EXPECT_FLOAT_EQ(Manager::TEXTURE_DENSITY[3], 0.2f);
    for (engine::Node* c : containers) {
        EXPECT_FALSE(c->GetComponent<engine::MeshRenderer>()->hasOwnMaterial())
            << "the shared material, never a copy";
    }
}

TEST_F(MotionScene, LosingAnEarlierTargetHidesOnlyItsMotionWithoutABurst) {
    Found(0, {1, 0, 0});
    const int first = manager->currentMotionIndex();
    // A find starts a burst of its own. One second outlasts its 0.3 s, so a glitch seen after the
    // loss below could only come from the loss.
    Seconds(1);
    Found(1, {0, 2, 0});
    const int second = manager->currentMotionIndex();
    ASSERT_NE(first, second) << "the first two motions of a run differ";
    EXPECT_EQ(Shown(), (std::set<int>{first, second})) << "the earlier motion stays";
    Seconds(1);
    ASSERT_FALSE(glitch->effectEnabled());

    Lost(0);
    EXPECT_EQ(Shown(), (std::set<int>{second}));
    EXPECT_FALSE(Playing(first));
    EXPECT_TRUE(Playing(second));
    EXPECT_FALSE(glitch->effectEnabled()) << "no burst marks the loss of another target";
    EXPECT_TRUE(bloom->effectEnabled());
    EXPECT_EQ(bloom->intensity(), 2.0f);
    EXPECT_TRUE(manager->isTracked());

    // The root moves in the manager's frame step, so the position is read after a frame.
    Frame();
    ExpectVecNear(containersRoot->position(), {0, 2, 0}, "the root keeps following target 1");
}

TEST_F(MotionScene, EachLossOfTheCurrentTargetBurstsTurnsBloomOffAndHidesItsMotion) {
    for (int target : {0, 1}) {
        SCOPED_TRACE("target " + std::to_string(target));
        // The targets stand at x = 1 and x = 2, so the root's position tells which of them it
        // follows.
        Found(target, {float(target) + 1, 0, 0});
        const int motion = manager->currentMotionIndex();
        Frame();
        ExpectVecNear(containersRoot->position(), {float(target) + 1, 0, 0}, "the root follows");
        Seconds(1);
        Lost(target);
        EXPECT_TRUE(glitchSound->isPlaying());
        EXPECT_TRUE(glitch->effectEnabled());
        EXPECT_EQ(glitch->intensity(), 0.5f);
        EXPECT_FALSE(bloom->effectEnabled());
        EXPECT_EQ(bloom->intensity(), 0.0f);
        EXPECT_FALSE(containers[size_t(motion)]->activeSelf());
        EXPECT_FALSE(Playing(motion));
        EXPECT_FALSE(manager->isTracked());
        // A loss clears only the tracked flag. The target and motion numbers keep their last
        // values.
        EXPECT_EQ(manager->currentIndex(), target);
        EXPECT_EQ(manager->currentMotionIndex(), motion);
        Seconds(1);
        EXPECT_FALSE(glitch->effectEnabled());
    }
    // Not tracked: the root stays where it was last put.
    targets[1]->SetPosition({5, 5, 5});
    Frames(2);
    ExpectVecNear(containersRoot->position(), {2, 0, 0}, "the root stays");
}

// The burst: 0.5 at once, up to 1 in 0.1 s, down to 0 in 0.2 s, then off. A
// second burst under way cancels the first, whose completions never run.
TEST_F(MotionScene, ASecondBurstRestartsTheFirstAndTheGlitchGoesOffAfterIt) {
    // The find starts the first burst and the loss the second. With a gap of 0 both start in the
    // same frame; with 8 the first has one frame left.
    for (int gap : {0, 2, 5, 8}) {
        SCOPED_TRACE("second burst " + std::to_string(gap) + " frames after the first");
        Found(0);
        Frames(gap);
        Lost(0);
        EXPECT_EQ(glitch->intensity(), 0.5f);
        std::vector<float> strength;
        int off = 0;
        // Stops at the first frame with the effect off; off stays 0 if that does not happen within
        // 20 frames.
        for (int k = 1; k <= 20 && !off; ++k) {
            Frame();
            strength.push_back(glitch->intensity());
            if (!glitch->effectEnabled()) off = k;
        }
        // 0.1 s + 0.2 s is 9 frames at 30 a second. If the first burst's completion still ran, a
        // gap of 5 would switch the glitch off after 4 frames.
        EXPECT_EQ(off, 9) << "0.3 s after the second burst";
        // The rise takes three frames in steps of 1/3 and the fall six in steps of 1/6. The first
        // frame reads 1/3, below the 0.5 set at once, because the rise itself counts from 0.
        EXPECT_THAT(strength, ::testing::Pointwise(::testing::FloatNear(1e-5f),
                                                   {1 / 3.f, 2 / 3.f, 1.f, 5 / 6.f, 4 / 6.f,
                                                    3 / 6.f, 2 / 6.f, 1 / 6.f, 0.f}));
        // Lets everything settle so that the next gap starts without a burst under way.
        Seconds(1);
    }
}

TEST_F(MotionScene, AFindSwitchesExtendedTrackingOff) {
    ArSession& session = ArSession::Of(world);
    // Started by hand so that the find has something to stop.
    session.GetPositionalDeviceTracker()->Start();
    ASSERT_TRUE(session.deviceTrackerRunning());
    Found(2);
    EXPECT_FALSE(session.deviceTrackerRunning());
}

// Across a run's end the shuffle may draw the motion on screen again; the loss
// of the other target then must not hide what the current target shows.
TEST_F(MotionScene, LosingTheOtherTargetKeepsAMotionDrawnTwiceInARow) {
    // Found 0, found 1, lost 0, found 0, lost 1, ...: the other target is
    // tracked whenever one is found.
    int target = 0;
    // A repeat needs the last motion of one run to open the next, one chance in four for
    // independent shuffles. 200 finds cross 49 such borders, so finding none has a chance of less
    // than one in a million.
    for (int k = 0; k < 200; ++k, target = 1 - target) {
        Found(target);
        // Leaves before the loss, so both targets are still tracked when the repeat is on screen.
        if (manager->prevMotionIndex() == manager->currentMotionIndex()) break;
        // On the first find the other target has not been seen yet, so there is nothing to lose.
        if (k > 0) Lost(1 - target);
    }
    const int motion = manager->currentMotionIndex();
    ASSERT_EQ(manager->prevMotionIndex(), motion) << "no repeat in 200 finds";
    Lost(1 - target);
    EXPECT_TRUE(containers[size_t(motion)]->activeSelf());
    EXPECT_TRUE(Playing(motion));
}

TEST_F(MotionScene, ATargetNumberOutsideTheFourIsRefusedBeforeAnythingChanges) {
    // The two values just outside the valid range 0 to 3. They go straight to the handlers, since
    // no image target carries them.
    for (int bad : {-1, N}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(manager->handleTrackerFound(bad), engine::OutOfRangeError);
        EXPECT_THROW(manager->handleTrackerLost(bad), engine::OutOfRangeError);
    }
    EXPECT_FALSE(glitchSound->isPlaying());
    EXPECT_FALSE(bloom->effectEnabled());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(manager->currentIndex(), -1);
    EXPECT_EQ(manager->currentMotionIndex(), -1);
    Found(1);
    // An accepted find would have left its motion as the previous one here.
    EXPECT_EQ(manager->prevMotionIndex(), -1) << "the table was not advanced";
}

// Does not build the full scene, so that the test can leave containers out.
class MotionSceneMissingNode : public WorldTest {};

TEST_F(MotionSceneMissingNode, IsReportedOnCreationByPathAndTheRestIsSetUp) {
    engine::Node* root = Node("Motion");
    root->SetActive(false);
    engine::Node* containersRoot = Node("Containers", root);
    engine::Node* a = Node("A_Container", containersRoot);
    // All four targets are present, so the three containers are the only nodes absent.
    for (int i = 0; i < N; ++i) Node("ImageTarget" + std::to_string(i), root);
    root->AddComponent<Manager>();
    // Wakes the manager, which hides A_Container and logs the error at once; no frame is stepped.
    root->SetActive(true);
    EXPECT_FALSE(a->activeSelf());
    int errors = 0;
    for (const engine::LogLine& l : log().lines())
        errors += l.level == engine::LogLevel::Error &&
                  l.text.find(
                      "'Containers/B_Container', 'Containers/C_Container', "
                      "'Containers/D_Container'") != std::string::npos &&
                  l.text.find("Vived2020ORImageTargetManager") != std::string::npos;
    // The three absent paths share one log line instead of making three errors.
    EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace vztest

/*
 * Plays clones of scene classes of groups A, B and C and checks where they stand, what they start
 * and stop, and when their end is raised. SetUp lays out the displays; Make clones a template,
 * hooks the clone's OnEnd to the fixture's counter and hands the clone to the test, which calls
 * Play and steps frames. Placement is compared in local values, for the scene's node or, in group
 * B, for its Shadow child. The timing tests rely on the lengths of the template's animation and
 * sound at 30 frames per second.
 */
#include <gtest/gtest.h>

#include "platform/anim/animator_controller.h"
#include "platform/core/field_list.h"
#include "platform/media/audio_clip.h"
#include "slope/scenes/slope_a_scene.h"
#include "slope/scenes/slope_b_scene_controller.h"
#include "slope/scenes/slope_c_scene_controller.h"
#include "support/scene_templates.h"
#include "support/world_fixture.h"

namespace vztest {

// Six displays in a row, display n at x = n; scenes cloned from the templates
// of support/scene_templates.h (1 s animation, 2 s sound).
class SceneGroups : public WorldTest {
  protected:
    SlopeDisplayReference* displays = nullptr;
    engine::Node* worldNode = nullptr;
    // Raised by the OnEnd of every clone from Make, so one count covers all scenes of a test.
    int ends = 0;

    void SetUp() override {
        engine::Node* holder = WorldTest::Node("Displays");
        displays = holder->AddComponent<SlopeDisplayReference>();
        for (int i = 1; i <= 6; ++i) {
            engine::Node* d = WorldTest::Node("Display" + std::to_string(i), holder);
            d->SetLocalPosition({float(i), 0, 0});
            // Display i is turned by 10 × i degrees and scaled by 1 + i, so no two displays share
            // a rotation or a scale.
            d->SetLocalRotation(engine::math::Euler(0, 10.0f * i, 0));
            d->SetLocalScale(glm::vec3(1.0f + i));
            displays->displays.Add(d);
        }
        worldNode = WorldTest::Node("World");
    }

    // A clone of a scene of class T, under the world node, as the slope
    // controller makes it.
    template <class T>
    T* Make() {
        // Each call builds its own template, so two clones of the same class do not share one.
        T* clone = world.Instantiate(MakeSceneTemplate<T>(world, "Scene"), worldNode);
        // The callback is a lambda, so it is subscribed under an explicit key made from the
        // fixture and a name.
        clone->OnEnd.Subscribe(engine::EventKey::Of(this, "count"),
                               [this](ASlopeSceneController*) { ++ends; });
        return clone;
    }
    static engine::Animator* AnimatorOf(ASlopeSceneController* s) {
        return s->GetComponent<engine::Animator>();
    }
    static engine::AudioSource* AudioOf(ASlopeSceneController* s) {
        return s->GetComponent<engine::AudioSource>();
    }
    // The path is relative to the scene's node and must exist, since the found node is used
    // without a check.
    static engine::ParticleSystem* Particles(ASlopeSceneController* s, const char* path) {
        return s->node()->Find(path)->GetComponent<engine::ParticleSystem>();
    }
    void ExpectAtDisplay(engine::Node* n, int display) {
        engine::Node* d = displays->DisplayAt(display);
        EXPECT_EQ(n->localPosition(), d->localPosition()) << "display " << display;
        EXPECT_EQ(n->localRotation(), d->localRotation());
        EXPECT_EQ(n->localScale(), d->localScale());
    }
};

TEST_F(SceneGroups, NewScenesAreIdle) {
    auto* a = Make<SlopeA_1_1SceneController>();
    auto* b = Make<SlopeB_3_1SceneController>();
    for (ASlopeSceneController* s :
         {static_cast<ASlopeSceneController*>(a), static_cast<ASlopeSceneController*>(b)}) {
        // Neither Play nor a frame has run, so this is the state a clone comes with.
        EXPECT_FALSE(AnimatorOf(s)->enabled());
        EXPECT_FALSE(AudioOf(s)->isPlaying());
        EXPECT_FALSE(Particles(s, "P1")->isPlaying());
    }
    EXPECT_EQ(b->sceneGroup, ASlopeSceneController::SCENE_GROUP::SCENE_GROUP_B);
    EXPECT_EQ(a->sceneGroup, ASlopeSceneController::SCENE_GROUP::SCENE_GROUP_A);
}

TEST_F(SceneGroups, GroupAPlacement) {
    struct Case {
        ASlopeSceneController* scene;
        // The number passed to Play, and the display where the scene is expected. SlopeA_1_1 turns
        // 2 into 1 and 4 into 3 but keeps 5, whereas SlopeA_3_1 and SlopeA_4_1 stay at the even
        // number given.
        int play, at;
    } cases[] = {
        {Make<SlopeA_1_1SceneController>(), 2, 1}, {Make<SlopeA_1_1SceneController>(), 4, 3},
        {Make<SlopeA_1_1SceneController>(), 5, 5}, {Make<SlopeA_5_1SceneController>(), 6, 5},
        {Make<SlopeA_7_1SceneController>(), 1, 1}, {Make<SlopeA_3_1SceneController>(), 2, 2},
        {Make<SlopeA_4_1SceneController>(), 4, 4},
    };
    for (const Case& c : cases) {
        c.scene->Play(c.play);
        ExpectAtDisplay(c.scene->node(), c.at);
        c.scene->SetDisplayId(c.play);  // the same number again changes nothing
        ExpectAtDisplay(c.scene->node(), c.at);
    }
}

TEST_F(SceneGroups, GroupBLaysOnlyTheShadow) {
    struct Case {
        ASlopeSceneController* scene;
        // The choice of display depends on the class here too: for 4, SlopeB_3_1 lays the shadow
        // at display 3 and SlopeB_2_1 at display 4.
        int play, at;
    } cases[] = {
        {Make<SlopeB_3_1SceneController>(), 4, 3}, {Make<SlopeB_2_1SceneController>(), 4, 4},
        {Make<SlopeB_1_1SceneController>(), 1, 1}, {Make<SlopeB_5_1SceneController>(), 1, 1},
        {Make<SlopeB_7_1SceneController>(), 6, 5},
    };
    for (const Case& c : cases) {
        // Taken before Play, because the scene's own node is expected to keep this place while its
        // child moves.
        const glm::vec3 before = c.scene->node()->localPosition();
        c.scene->Play(c.play);
        ExpectAtDisplay(c.scene->node()->Find("Shadow"), c.at);
        EXPECT_EQ(c.scene->node()->localPosition(), before);
    }
}

TEST_F(SceneGroups, GroupCStandsAtTheGivenDisplayAndNeverEnds) {
    auto* c = Make<SlopeC_1_1SceneController>();
    c->Play(2);
    ExpectAtDisplay(c->node(), 2);
    EXPECT_EQ(c->sceneGroup, ASlopeSceneController::SCENE_GROUP::SCENE_GROUP_C);
    // Five times the length of the animation, so an end would have come by now if this scene
    // raised one.
    Seconds(5);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(log().Contains("---OnEnd---"));
}

TEST_F(SceneGroups, PlayStartsEverythingAndTheEndComesOncePerPlay) {
    auto* a = Make<SlopeA_3_1SceneController>();
    Frame();
    a->Play(1);
    // Read straight after Play with no frame between, so all of this must start within the call.
    EXPECT_TRUE(AnimatorOf(a)->enabled());
    EXPECT_EQ(AnimatorOf(a)->GetCurrentAnimatorStateInfo(0).name, "CINEMA_4D____");
    EXPECT_TRUE(AudioOf(a)->isPlaying());
    EXPECT_TRUE(Particles(a, "P1")->isPlaying());
    EXPECT_TRUE(Particles(a, "P1/P1child")->isPlaying());  // group A: with children
    // Normalized time reaches 1 in the 30th frame's animation phase; the end
    // watch, a routine, runs before that phase and sees it in the 31st frame.
    Frames(30);
    EXPECT_EQ(ends, 0);
    Frame();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(log().Count("---OnEnd---"), 1);
    // Two more seconds would expose a watch that fires again after the first end.
    Frames(60);
    EXPECT_EQ(ends, 1);
    a->Stop();
    a->Play(1);
    // Play after Stop rewinds: the state is back at 0 before a frame runs, so the next end again
    // takes 30 frames plus the one in which the watch sees it.
    EXPECT_EQ(AnimatorOf(a)->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    Frames(31);
    EXPECT_EQ(ends, 2);
}

TEST_F(SceneGroups, StopBeforeTheEndRaisesNothingAndClearsTheScene) {
    auto* a = Make<SlopeA_1_1SceneController>();
    auto* b = Make<SlopeB_3_1SceneController>();
    a->Play(1);
    b->Play(1);
    EXPECT_FALSE(Particles(b, "P1/P1child")->isPlaying());  // group B: without children
    // A third of the animation, so both scenes are stopped well before their end.
    Frames(10);
    a->Stop();
    b->Stop();
    EXPECT_FALSE(AnimatorOf(a)->enabled());
    EXPECT_FALSE(AudioOf(b)->isPlaying());
    EXPECT_EQ(Particles(a, "P1")->particleCount(), 0);
    EXPECT_FALSE(Particles(a, "P1/P1child")->isPlaying());
    // Far enough past the 1 s mark to show that Stop also ended the watch, for both scenes at
    // once.
    Frames(60);
    EXPECT_EQ(ends, 0);
}

TEST_F(SceneGroups, SceneA41LeavesItsSoundPlayingAtStopAndRestartsItAtPlay) {
    auto* a = Make<SlopeA_4_1SceneController>();
    a->Play(1);
    Frames(15);
    a->Stop();
    EXPECT_TRUE(AudioOf(a)->isPlaying());
    a->Play(1);
    // About 0.5 s of the sound had played, so a time near 0 shows a restart and not a
    // continuation.
    EXPECT_LT(AudioOf(a)->time(), 0.01f);
    // Just over the 2 s of the sound, counted from the restart.
    Seconds(2.1);
    EXPECT_FALSE(AudioOf(a)->isPlaying());  // until its clip ends
}

TEST_F(SceneGroups, AGroupBBaseAloneOnlyDrivesParticles) {
    auto* b = Make<SlopeBSceneController>();
    b->Play(2);
    EXPECT_TRUE(Particles(b, "P1")->isPlaying());
    // Longer than both the animation and the sound, so neither of them leads to an end here.
    Seconds(3);
    EXPECT_EQ(ends, 0);
}

TEST_F(SceneGroups, ADisplayOutsideTheListIsTheOutOfRangeError) {
    auto* c = Make<SlopeC_1_1SceneController>();
    // Six displays make 7 the first number above the range and 0 the first below it.
    EXPECT_THROW(c->Play(7), engine::OutOfRangeError);
    EXPECT_THROW(c->SetDisplayId(0), engine::OutOfRangeError);
}

}  // namespace vztest

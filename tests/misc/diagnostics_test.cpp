/*
 * Checks three small debugging tools in a world stepped frame by frame: a frame-rate label, a key
 * that restarts an animation and a key that clones an effect. The label tests vary the step length
 * and the time scale, then read the text left in the GUI queue. The key tests queue a press, which
 * a frame hook hands to the input state in the Events phase, and look at the animator, the scene
 * roots and the log after the step. A press must therefore be queued before the frame that is to
 * answer it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "misc/fps_counter_script.h"
#include "misc/particle_test.h"
#include "misc/test_animation.h"
#include "misc_fixture.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/input/input_state.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_frame_fixture.h"

namespace vztest {

using engine::GUI;

class FpsCounter : public UIFrameTest {
  protected:
    // With no label or several, the text reports how many there were, so a comparison fails with a
    // readable reason instead of reading a wrong entry.
    std::string Label() {
        const auto& labels = GUI::queuedLabels();
        return labels.size() == 1 ? labels[0].text : "labels: " + std::to_string(labels.size());
    }
};

TEST_F(FpsCounter, DrawsTheMeanRateAsARedLabelFromTheFirstFrameOn) {
    Node("Fps")->AddComponent<FpsCounterScript>();
    Frame();
    EXPECT_EQ(Label(), "FPS: 30.00");
    // Taken as a copy, so the checks below don't depend on the queue.
    const engine::GUILabel label = GUI::queuedLabels()[0];
    EXPECT_EQ(label.position, engine::Rect(50, 50, 100, 50));
    EXPECT_EQ(label.style.fontSize, 50);
    EXPECT_EQ(label.style.normal.textColor, (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(label.style.normal.background);
    EXPECT_EQ(UIDraws(), std::vector<std::string>{"UI text"});

    // At a steady rate the label holds; the scale cancels out of the rate.
    world.time().timeScale = 0.5f;
    Seconds(2);
    EXPECT_EQ(Label(), "FPS: 30.00");
}

TEST_F(FpsCounter, PublishesTheMeanOfThePerFrameRatesOnceAnIntervalIsUsedUp) {
    Node("Fps")->AddComponent<FpsCounterScript>();
    world.Step(0.1);  // the first frame ends an interval at once
    EXPECT_EQ(Label(), "FPS: 10.00");
    // 0.125, 0.375 and 0.25 are exact in binary, so the half-second interval can run down to
    // exactly 0 with no rounding left over.
    world.Step(0.125);  // 8 per second, 0.375 s left
    EXPECT_EQ(Label(), "FPS: 10.00");
    world.Step(0.375);  // 2.67 per second, and exactly 0 left: the interval ends
    EXPECT_EQ(Label(), "FPS: 5.33") << "the mean of 8 and 2.67, not 2 frames in 0.5 s";
    // Two rates of 4 fill a fresh interval. Had the earlier 8 and 2.67 been carried over, the
    // label would read 4.67.
    world.Step(0.25);
    world.Step(0.25);
    EXPECT_EQ(Label(), "FPS: 4.00");
}

TEST_F(FpsCounter, APausedFrameCountsForNothing) {
    Node("Fps")->AddComponent<FpsCounterScript>();
    Frame();
    world.time().timeScale = 0;
    // A step at scale 0 has no scaled time to divide by, so it must add neither a rate nor a frame
    // to the running mean.
    Frames(20);
    world.time().timeScale = 1;
    std::set<std::string> shown;
    // 40 frames last about 1.33 s, more than two intervals, so a mean spoilt during the pause
    // would be published and land in the set.
    for (int i = 0; i < 40; ++i) {
        Frame();
        shown.insert(Label());
    }
    EXPECT_EQ(shown, std::set<std::string>{"FPS: 30.00"}) << "a paused frame made it 0/0";
}

// Presses keys in the Events phase of the next frame, as a session replay does.
class KeyTools : public WorldTest {
  protected:
    // Emptied by the hook once handed over, so each queued key is pressed in one frame only.
    std::vector<std::string> pressNext;
    engine::Registration keys;
    KeyTools() {
        keys = world.AddFrameHook(engine::FramePhase::Events, [this](engine::World& w) {
            for (const auto& k : pressNext) engine::InputState::Of(w).PressKey(k);
            pressNext.clear();
        });
    }
    // Runs the frame itself, so the tool has already answered when this returns.
    void Press(const std::string& key) {
        pressNext = {key};
        Frame();
    }
    int LinesWith(const std::string& text) {
        int n = 0;
        for (const engine::LogLine& l : log().lines()) n += l.text.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(KeyTools, KeyARestartsTheAnimationOncePerPress) {
    auto* clip = world.CreateObject<engine::AnimationClip>();
    // With a length of one second, normalized time equals seconds played and can be counted in
    // thirtieths.
    clip->length = 1;
    auto* controller = world.CreateObject<engine::AnimatorController>();
    // The animator starts in Idle, the state added first, so reaching the other one proves that
    // the key did it.
    controller->AddLayer("Base").AddState("Idle").AddState("CINEMA_4D____", clip);
    auto* animator = Node("Body")->AddComponent<engine::Animator>();
    animator->controller = controller;
    auto* tool = Node("Tools")->AddComponent<TestAnimation>();
    tool->animator = animator;
    auto state = [&] { return animator->GetCurrentAnimatorStateInfo(0); };
    Frames(3);
    EXPECT_EQ(state().name, "Idle");

    Press("a");
    EXPECT_EQ(state().name, "CINEMA_4D____");
    Frames(14);
    const float before = state().normalizedTime;
    // The frame of the press advances the clip as well: 1 + 14 frames are 15 / 30.
    EXPECT_NEAR(before, 15.0f / 30, 1e-4f);
    // The capital letter has to count as the same key.
    Press("A");  // while it plays: back to the start (advanced by this frame)
    EXPECT_NEAR(state().normalizedTime, 1.0f / 30, 1e-4f);
    Frames(5);  // a held key went down once: no more restarts
    EXPECT_NEAR(state().normalizedTime, 6.0f / 30, 1e-4f);
    // Another key leaves the clip running, one more frame on from 6 / 30.
    Press("b");
    EXPECT_NEAR(state().normalizedTime, 7.0f / 30, 1e-4f);
    EXPECT_EQ(log().ErrorCount(), 0);
    // Each restart says so, once: a run is read in its log.
    EXPECT_EQ(LinesWith("TestAnimation: key A restarts 'CINEMA_4D____' on 'Body'"), 2);
}

TEST_F(KeyTools, KeyAWithoutAnAnimatorIsTheEnginesErrorOnlyWhenPressed) {
    Node("Tools")->AddComponent<TestAnimation>();
    Frames(3);
    EXPECT_EQ(log().ErrorCount(), 0);
    Press("a");
    EXPECT_EQ(log().ErrorCount(), 1);
}

TEST_F(KeyTools, KeyRClonesTheEffectAtRandomPointsInTheCube) {
    engine::Node* effect = world.CreateTemplateNode("Sparks");
    // Neither the template's place and turn nor the host's position may reach the clones: 5 and 10
    // both lie outside the -1 to 1 range checked below.
    effect->SetLocalPosition({5, 5, 5});
    effect->SetLocalRotation(engine::math::Euler(0, 45, 0));
    engine::Node* host = Node("Host");
    host->SetPosition({10, 0, 0});
    host->AddComponent<ParticleTest>()->particle = effect;
    Frames(2);
    for (int i = 0; i < 3; ++i) {
        Press("r");
        Frames(3);  // held: nothing more
    }
    std::vector<engine::Node*> clones;
    // The clones are looked for among the scene's roots, not under the host. Their order there
    // matters, as the first one found is compared with the first draw below.
    for (const auto& r : world.activeScene()->roots)
        if (r && r->name == "Sparks(Clone)") clones.push_back(r.get());
    ASSERT_EQ(clones.size(), 3u);
    std::set<std::tuple<float, float, float>> places;
    for (engine::Node* c : clones) {
        const glm::vec3 p = c->position();
        for (float v : {p.x, p.y, p.z}) {
            EXPECT_GE(v, -1.0f);
            EXPECT_LE(v, 1.0f);
        }
        EXPECT_TRUE(engine::math::SameRotation(c->rotation(), engine::math::kIdentityQuat));
        EXPECT_EQ(c->parent(), nullptr);
        places.insert({p.x, p.y, p.z});
    }
    EXPECT_EQ(places.size(), 3u);

    // The draws are the World's, in the order x, y, z.
    engine::RandomGenerator replay(0);
    glm::vec3 first;
    // A generator with seed 0 must repeat the World's own draws, which holds only if nothing else
    // draws before the first clone. Swapping the axes would break it too.
    for (int axis = 0; axis < 3; ++axis) first[axis] = replay.Range(-1.0f, 1.0f);
    ExpectVecNear(clones[0]->position(), first, "first clone");
    char line[96];
    std::snprintf(line, sizeof line, "ParticleTest: key R clones 'Sparks' at (%.2f, %.2f, %.2f)",
                  double(first.x), double(first.y), double(first.z));
    // The full line, with its coordinates to two decimals, belongs to the first clone alone; the
    // shared beginning below is counted once for each of the three presses.
    EXPECT_EQ(LinesWith(line), 1);
    EXPECT_EQ(LinesWith("ParticleTest: key R clones 'Sparks' at ("), 3);
}

}  // namespace vztest

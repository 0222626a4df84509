/*
 * Plays controller states on scene nodes and checks which state each layer is in, how far its time
 * has run and where the curves put the nodes. Most tests build a two-layer controller around a 2 s
 * slide, start a state with Play, run frames of 1/30 s, then compare the state info and the node's
 * transform. The animation step comes after the per-frame Update, so a state started there has
 * already advanced by one frame when the frame ends. Two small behaviours call Play from inside a
 * frame, one during Update and one from a routine or a tween's completion. The last tests use a
 * bare World to check a missing runner and the messages of clip validation.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/animator_runner.h"
#include "platform/routine/routine_runner.h"
#include "platform/tween/tween.h"
#include "support/core_world_fixture.h"

namespace vztest {
namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::TransformCurve;

// One frame of a 2 s state is about 0.0167 of its normalized time, far above this tolerance, so an
// animator that is a single frame early or late fails the checks.
constexpr float kNear = 1e-4f;

// Calls Play from its per-frame step on the chosen frame, like a behaviour does.
class PlayInUpdate : public engine::Behaviour {
    VZ_BEHAVIOUR(PlayInUpdate)
  public:
    Animator* animator = nullptr;
    int onFrame = 0;
    std::string state;
    float atTime = 0;
    // Snapshot taken straight after Play, before the animation phase of the same frame moves the
    // state on. Comparing it with the info read after the frame separates the two effects.
    engine::AnimatorStateInfo seen;
    void Update() override {
        // The exact match makes Play happen in one frame only; a later repeat with a given time
        // would restart the state.
        if (engine::Time::frameCount() != onFrame) return;
        animator->Play(state, 0, atTime);
        seen = animator->GetCurrentAnimatorStateInfo(0);
    }
};

// Plays "Move" from time 0 late in a frame, after the per-frame steps: in a
// routine step or in a tween's completion, 0.1 s after its Start.
class PlayLate : public engine::Behaviour {
    VZ_BEHAVIOUR(PlayLate)
  public:
    enum class From { Routine, TweenCompletion };
    Animator* animator = nullptr;
    From from = From::Routine;
    // The value -1 matches no frame number, so the drawing hook that compares against it records
    // nothing until Play has run.
    int playedFrame = -1;
    void Start() override {
        if (from == From::Routine) {
            StartCoroutine(this, PlayAfterAWait());
        } else {
            // The tweened value itself is unused; the tween serves as a 0.1 s timer whose
            // completion runs in the tween phase.
            engine::Tween::Value(node(), 0, 1, 0.1).OnComplete([this] { Play(); });
        }
    }

  private:
    engine::Routine PlayAfterAWait() {
        // At 1/30 s a frame, 0.1 s spans about three frames, so what follows runs in a later frame
        // than Start and from the routine step, not from an Update.
        co_await engine::WaitForSeconds{0.1};
        Play();
    }
    void Play() {
        // The explicit time 0 asks for a start from the beginning. The frame number is noted next
        // to the call so that the test can match it with the frame being drawn.
        animator->Play("Move", 0, 0);
        playedFrame = engine::Time::frameCount();
    }
};

// On an active node the animator is enabled by AddComponent, before it has its controller. The
// tests rely on the default states being entered once the controller is there.
Animator* MakeAnimator(engine::Node* n, AnimatorController* c) {
    auto* a = n->AddComponent<Animator>();
    a->controller = c;
    return a;
}

// Installs the runners for animators, routines and tweens on the fixture's World; PlayLate needs
// the last two. Its helpers build the clip and controller that most tests share.
class AnimatorTest : public CoreWorldTest {
  protected:
    AnimatorTest() {
        engine::AnimatorRunner::Install(world);
        engine::RoutineRunner::Install(world);
        engine::TweenRunner::Install(world);
    }

    // Moves the curve's node along x from 0 to 10 over the clip.
    AnimationClip* Slide(float length, bool loop, std::string path = "") {
        auto* clip = world.CreateObject<AnimationClip>();
        clip->name = "slide";
        clip->length = length;
        clip->loop = loop;
        TransformCurve c;
        // The empty default path means the animator's own node, which is why most tests read the
        // position of the node that carries the animator.
        c.path = std::move(path);
        c.position.Add({0, {0, 0, 0}});
        // The slide is linear, so x is ten times the clip's progress: after 1 s of a 2 s clip it
        // is 5.
        c.position.Add({length, {10, 0, 0}});
        clip->curves.Add(c);
        return clip;
    }
    // Layer 0: "Idle" (no clip, the default), "Move" (a 2 s slide). Layer 1: "Wave".
    AnimatorController* Controller(AnimationClip* move) {
        auto* c = world.CreateObject<AnimatorController>();
        // The order matters: the first state added is the layer's default, and tests reach "Move"
        // as states[1] of layers[0]. A null move leaves a state without a clip.
        c->AddLayer("Base").AddState("Idle").AddState("Move", move);
        c->AddLayer("Upper").AddState("Rest").AddState("Wave");
        return c;
    }
    int Warnings() {
        int n = 0;
        // Each comparison adds 1 for a warning and 0 for another level, so the result counts
        // warnings alone.
        for (auto& l : log().lines()) n += l.level == engine::LogLevel::Warning;
        return n;
    }
};

// An animator enters its default states on its first enable, and reports an empty name before
// that. An animator that is enabled before its controller is assigned must still find its defaults
// when first asked.
TEST_F(AnimatorTest, EachLayerEntersItsDefaultStateWhenFirstEnabled) {
    engine::Node* n = Node("hero");
    // The node is switched off before the animator is added, so that adding it does not enable it
    // yet.
    n->SetActive(false);
    Animator* a = MakeAnimator(n, Controller(Slide(2, false)));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "");  // never enabled yet
    n->SetActive(true);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(1).name, "Rest");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    Frames(15);  // a state without a clip lasts 1 s and moves nothing
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, kNear);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 1);
    EXPECT_EQ(n->localPosition(), glm::vec3(0));

    Animator* late = Node("late")->AddComponent<Animator>();  // enabled before it has a controller
    late->controller = Controller(nullptr);
    // No frame has run since the controller was assigned, so the default state has to be entered
    // on demand by the query itself.
    EXPECT_EQ(late->GetCurrentAnimatorStateInfo(1).name, "Rest");
    // Starting a state on the base layer must not disturb the other layer, which keeps its
    // default.
    late->Play("Move");
    EXPECT_EQ(late->GetCurrentAnimatorStateInfo(1).name, "Rest");
}

// The expected normalized time is seconds * animator speed * state speed / 2, as the clip lasts 2
// s. In the fourth row 3 * 2 * 0.5 / 2 gives 1.5: the reported time stays 1.5, while the looping
// pose uses the fraction 0.5 and puts x at 5. Without the loop, 1.5 holds the end pose at 10.
TEST_F(AnimatorTest, NormalizedTimeKeepsGrowingWhileThePoseWrapsOrHolds) {
    struct Case {
        bool loop;
        float animatorSpeed, stateSpeed;
        double seconds;
        float normalized, x;
    };
    const Case cases[] = {
        {false, 1, 1, 1.0, 0.5f, 5},    // half way
        {false, 1, 1, 3.0, 1.5f, 10},   // past the end: the last pose holds
        {true, 1, 1, 3.0, 1.5f, 5},     // half way through the second cycle
        {true, 2, 0.5f, 3.0, 1.5f, 5},  // both speeds multiply
        {false, 2, 1, 0.5, 0.5f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loop " << c.loop << " speeds " << c.animatorSpeed
                                          << "*" << c.stateSpeed << " after " << c.seconds << " s");
        auto* ctl = Controller(Slide(2, c.loop));
        // Index 1 is "Move", the state played below; "Idle" was added before it.
        ctl->layers[0].states[1].speed = c.stateSpeed;
        engine::Node* n = Node("hero");
        Animator* a = MakeAnimator(n, ctl);
        a->speed = c.animatorSpeed;
        a->Play("Move", 0, 0);
        Seconds(c.seconds);
        const auto info = a->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName("Move"));
        EXPECT_EQ(info.loop, c.loop);
        EXPECT_NEAR(info.normalizedTime, c.normalized, kNear);
        EXPECT_NEAR(n->localPosition().x, c.x, 1e-3f);
        // Each case builds its own controller and node, and the node goes away here so that its
        // animator does not run on in the next case.
        world.Destroy(n);
    }
}

// The behaviour plays "Move" from 0.25 during the third frame. The name must be visible at once
// inside Update, and the animation phase of that same frame must then add one step.
TEST_F(AnimatorTest, PlayTakesEffectAtOnceAndAdvancesInTheSameFrame) {
    engine::Node* n = Node("hero");
    Animator* a = MakeAnimator(n, Controller(Slide(2, false)));
    auto* p = n->AddComponent<PlayInUpdate>();
    p->animator = a;
    p->onFrame = 3;
    p->state = "Move";
    p->atTime = 0.25f;
    Frames(3);
    EXPECT_TRUE(p->seen.IsName("Move"));
    EXPECT_FLOAT_EQ(p->seen.normalizedTime, 0.25f);  // seen inside Update, right after Play
    // By the end of frame 3 the animation phase has advanced it by one frame and posed the node.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f + float(kDt / 2), kNear);
    // A normalized start of 0.25 is x = 2.5, and one frame adds 10/60, so the node ends the frame
    // at about 2.667.
    EXPECT_NEAR(n->localPosition().x, 2.5f + float(kDt / 2 * 10), 1e-3f);
}

// What starts playing in a routine or a tween's completion shows its first
// pose in the picture of that same frame, not the rest pose.
TEST_F(AnimatorTest, APlayStartedLateInAFrameIsPosedBeforeThatFrameIsDrawn) {
    for (PlayLate::From from : {PlayLate::From::Routine, PlayLate::From::TweenCompletion}) {
        SCOPED_TRACE(from == PlayLate::From::Routine ? "from a routine"
                                                     : "from a tween's completion");
        engine::Node* n = Node("hero");
        auto* p = n->AddComponent<PlayLate>();
        p->animator = MakeAnimator(n, Controller(Slide(2, false)));
        p->from = from;
        // These locals are captured by reference in the hook, whose registration lives in the same
        // scope. Both start at values that a drawn pose cannot produce, so a hook that never
        // matches is noticed.
        int drawnFrame = -1;
        float drawnX = -1;
        const engine::Registration drawing =
            world.AddFrameHook(engine::FramePhase::Render, [&](engine::World&) {
                // Only the frame in which Play ran is recorded; later frames would overwrite the
                // sample with poses further along the slide.
                if (p->playedFrame != engine::Time::frameCount()) return;
                drawnFrame = p->playedFrame;
                drawnX = n->localPosition().x;
            });
        // Start runs in the next frame, so this is the number that frame will have.
        const int start = engine::Time::frameCount() + 1;
        // Six frames are 0.2 s, twice the wait, which leaves room for the delayed Play to happen.
        Frames(6);
        // This proves that Play really came late, after the frame of Start. It also stops the test
        // if Play never ran, since playedFrame would still be -1.
        ASSERT_GT(p->playedFrame, start) << "played in a later frame than its Start";
        EXPECT_EQ(drawnFrame, p->playedFrame);
        // One frame of the 2 s slide from 0 to 10.
        EXPECT_NEAR(drawnX, float(kDt / 2 * 10), 1e-3f);
        world.Destroy(n);
        // One more frame lets the destroyed node and its behaviour go before the next case adds
        // its own.
        Frame();
    }
}

// Play without a time leaves a state that is already playing where it is, whichever way the layer
// is given. An explicit time always moves it: 0 restarts and 0.75 jumps there. No frames run
// between these calls, so the values are exact results of Play.
TEST_F(AnimatorTest, MinusInfinityLeavesAPlayingStateAloneButAGivenTimeRestarts) {
    Animator* a = MakeAnimator(Node("hero"), Controller(Slide(2, false)));
    a->Play("Move");
    Frames(30);  // 1 s of a 2 s state
    a->Play("Move");
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, kNear);
    a->Play("Move", -1);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, kNear);
    a->Play("Move", 0, 0);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    a->Play("Move", -1, 0.75f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
    a->Play("Idle");  // another state: from its start
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(AnimatorTest, LayerMinusOneFindsTheFirstLayerHoldingTheState) {
    Animator* a = MakeAnimator(Node("hero"), Controller(Slide(2, false)));
    // "Wave" exists on layer 1 alone, so the search passes over layer 0 and leaves its default
    // state untouched.
    a->Play("Wave");
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(1).IsName("Wave"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(a->HasState(-1, "Wave"));
    EXPECT_TRUE(a->HasState(1, "Wave"));
    // A given layer is the only one searched, even though layer 1 holds the state.
    EXPECT_FALSE(a->HasState(0, "Wave"));
}

TEST_F(AnimatorTest, ADisabledAnimatorNeitherAdvancesNorPosesAndResumesWhereItWas) {
    engine::Node* n = Node("hero");
    Animator* a = MakeAnimator(n, Controller(Slide(2, false)));
    a->Play("Move", 0, 0);
    Frames(15);
    a->SetEnabled(false);
    // A position that the slide cannot produce: if the disabled animator still posed its node,
    // this would be overwritten during the next 30 frames.
    n->SetLocalPosition({-1, -1, -1});
    Frames(30);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, kNear);
    EXPECT_EQ(n->localPosition(), glm::vec3(-1, -1, -1));
    a->SetEnabled(true);
    EXPECT_TRUE(
        a->GetCurrentAnimatorStateInfo(0).IsName("Move"));  // not sent back to the default state
    // Half a second before the disable and half a second after it make 1 s of the 2 s state. The
    // second spent disabled does not count, so the time is 0.5, and the curve takes the node back
    // to x = 5.
    Frames(15);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, kNear);
    EXPECT_NEAR(n->localPosition().x, 5, 1e-3f);
}

// Play is accepted while disabled, but the five frames before the enable must not advance the
// state. After the enable one frame adds 1/60 to the requested 0.5.
TEST_F(AnimatorTest, PlayOnADisabledAnimatorWaitsForTheEnable) {
    engine::Node* n = Node("hero");
    Animator* a = MakeAnimator(n, Controller(Slide(2, false)));
    a->SetEnabled(false);
    a->Play("Move", 0, 0.5f);
    Frames(5);
    a->SetEnabled(true);
    Frame();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Move"));
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f + float(kDt / 2), kNear);
}

// One clip drives several nodes by path and several properties by their own keys. Half way, each
// interpolated value is the middle of its two keys, while the active flag does not blend but
// switches when its key is reached.
TEST_F(AnimatorTest, CurvesPoseNodesBelowTheAnimatorAtTheRightTime) {
    engine::Node* root = Node("hero");
    engine::Node* hand = Node("Hand", Node("Arm", root));
    engine::Node* head = Node("Head", root);
    auto* clip = world.CreateObject<AnimationClip>();
    clip->length = 2;
    TransformCurve c;
    // Names are joined with a slash and start below the animator's node, so the hero itself is not
    // part of the path.
    c.path = "Arm/Hand";
    c.position.Add({0, {0, 0, 0}});
    c.position.Add({2, {4, -2, 8}});
    // The hand is turned with Euler angles in degrees and the head with quaternion keys, so both
    // kinds of rotation curve are covered.
    c.eulerRotation.Add({0, {0, 0, 0}});
    c.eulerRotation.Add({2, {0, 90, 0}});
    c.scale.Add({0, {1, 1, 1}});
    c.scale.Add({2, {3, 3, 3}});
    c.active.Add({0, true});
    c.active.Add({1.5f, false});
    clip->curves.Add(c);
    TransformCurve q;
    q.path = "Head";
    q.rotation.Add({0, engine::math::Euler(0, 0, 0)});
    q.rotation.Add({2, engine::math::Euler(90, 0, 0)});
    clip->curves.Add(q);
    TransformCurve missing;
    missing.path = "Tail";  // names no node: skipped
    missing.position.Add({0, {1, 1, 1}});
    clip->curves.Add(missing);
    // Validate checks the clip on its own, without a scene, so a path that names no node passes
    // here and matters only when the clip plays.
    ASSERT_NO_THROW(clip->Validate());

    auto* ctl = world.CreateObject<AnimatorController>();
    ctl->AddLayer("Base").AddState("Pose", clip);
    MakeAnimator(root, ctl);
    Frames(30);  // 1 s: half way
    EXPECT_NEAR(glm::distance(hand->localPosition(), glm::vec3(2, -1, 4)), 0, 1e-4f);
    EXPECT_TRUE(
        engine::math::SameRotation(hand->localRotation(), engine::math::Euler(0, 45, 0), 1e-4f));
    EXPECT_NEAR(glm::distance(hand->localScale(), glm::vec3(2)), 0, 1e-4f);
    EXPECT_TRUE(
        engine::math::SameRotation(head->localRotation(), engine::math::Euler(45, 0, 0), 1e-4f));
    EXPECT_TRUE(hand->activeSelf());
    // 46 frames are about 1.533 s, one frame beyond the key. Stopping at 45 would land on 1.5
    // itself, where rounding could decide the result.
    Frames(16);  // past 1.5 s the active curve steps to false
    EXPECT_FALSE(hand->activeSelf());
    // The "Tail" curve was skipped in all those frames without logging an error.
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(AnimatorTest, AStateNoLayerHoldsWarnsOnceAndChangesNothing) {
    Animator* a = MakeAnimator(Node("hero"), Controller(Slide(2, false)));
    // Starting from 0.5 instead of 0 gives a position that a failed Play would visibly lose if it
    // reset the layer.
    a->Play("Move", 0, 0.5f);
    a->Play("Jump");
    a->Play("Jump", -1, 0);
    // "Wave" does exist, but a search limited to layer 0 counts as not found. It warns separately
    // from "Jump", because the once-only rule goes by state name: three failed calls give two
    // warnings.
    a->Play("Wave", 0);  // on another layer than the one asked
    EXPECT_EQ(log().Count("Animator.Play: state 'Jump' not found"), 1);
    EXPECT_EQ(log().Count("Animator.Play: state 'Wave' not found"), 1);
    EXPECT_EQ(Warnings(), 2);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Move"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(1).IsName("Rest"));
}

TEST_F(AnimatorTest, BadLayersAndAMissingControllerThrowTheEnginesErrors) {
    Animator* a = MakeAnimator(Node("hero"), Controller(Slide(2, false)));
    // The controller has layers 0 and 1, and -1 means a search through them, so -2 and 2 are the
    // nearest invalid values on either side.
    for (int layer : {-2, 2, 7}) {
        SCOPED_TRACE(layer);
        EXPECT_THROW(a->Play("Move", layer), engine::OutOfRangeError);
        EXPECT_THROW(a->HasState(layer, "Move"), engine::OutOfRangeError);
    }
    // State info belongs to one definite layer, so here -1 is out of range too, unlike in Play and
    // HasState.
    for (int layer : {-1, 2})
        EXPECT_THROW(a->GetCurrentAnimatorStateInfo(layer), engine::OutOfRangeError);

    Animator* bare = Node("bare")->AddComponent<Animator>();
    EXPECT_THROW(bare->Play("Move"), engine::MissingReferenceError);
    EXPECT_THROW(bare->GetCurrentAnimatorStateInfo(0), engine::MissingReferenceError);
    Frames(3);  // without a controller the frames run quietly
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(AnimatorTest, TemplatesHoldStillWhileTheirClonesPlay) {
    engine::Node* tpl = world.CreateTemplateNode("scene");
    // The template is told to play as well, so its staying at the origin shows that templates are
    // not advanced, not merely that nothing was started.
    MakeAnimator(tpl, Controller(Slide(2, false)))->Play("Move", 0, 0);
    engine::Node* clone = world.Instantiate(tpl);
    auto* copy = clone->GetComponent<Animator>();
    // The clone gets its own Play call, so the check does not depend on what Instantiate carries
    // over from the template's playing state.
    copy->Play("Move", 0, 0);
    Frames(30);
    EXPECT_EQ(tpl->localPosition(), glm::vec3(0));
    EXPECT_NEAR(clone->localPosition().x, 5, 1e-3f);
    world.Destroy(clone);
    Frames(2);  // the destroyed animator leaves the animation phase without trouble
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(AnimatorTest, AnimatorsMadeDuringTheEventsPhaseRunThatFrame) {
    // Animators that wake inside a frame hook join that frame's animation phase.
    struct Spawner {
        AnimatorController* ctl;
        std::vector<engine::Node*> made;
    } spawner{Controller(Slide(2, false)), {}};
    const engine::Registration hook =
        world.AddFrameHook(engine::FramePhase::Events, [s = &spawner](engine::World& w) {
            for (const char* name : {"first", "second"}) {
                // The hook runs in each frame's Events phase; this keeps it from making more than
                // two animators if further frames are run.
                if (s->made.size() == 2) return;
                s->made.push_back(w.CreateNode(name));
                MakeAnimator(s->made.back(), s->ctl)->Play("Move", 0, 0);
            }
        });
    Frame();
    ASSERT_EQ(spawner.made.size(), 2u);
    // Each node has moved by exactly one frame's share of the slide, about 0.167. Zero would mean
    // that the animators joined one frame late.
    for (engine::Node* n : spawner.made)
        EXPECT_NEAR(n->localPosition().x, float(kDt / 2 * 10), 1e-3f);
    EXPECT_EQ(log().ErrorCount(), 0);
}

// Nothing makes the runner on first use: a World made without the standard
// services says what is missing, and the frames go on.
TEST(AnimatorRunner, AWorldWithoutItLogsTheAnimatorsAwake) {
    // A World made directly rather than through the fixture, so no runner has been installed in
    // it.
    engine::World world;
    world.CreateNode("hero")->AddComponent<Animator>();
    world.RunFrames(2, 1.0 / 30);
    // One error after two frames shows that it is logged when the animator awakes and not repeated
    // in each frame.
    ASSERT_EQ(world.log().ErrorCount(), 1);
    EXPECT_EQ(world.log().lines().back().text,
              "Animator on 'hero', Awake: the World has no AnimatorRunner (the program "
              "that makes the "
              "World installs it)");
}

// The second scale key lies at 0.5 after one at 1, and the message must lead to it by clip, curve
// path, key kind and zero-based key number.
TEST(AnimationClip, ValidateNamesTheClipCurveAndReason) {
    engine::World world;
    auto* clip = world.CreateObject<AnimationClip>();
    clip->name = "wave";
    TransformCurve c;
    c.path = "Arm";
    c.scale.Add({1, {1, 1, 1}});
    c.scale.Add({0.5f, {2, 2, 2}});
    clip->curves.Add(c);
    try {
        clip->Validate();
        FAIL() << "keys out of order were accepted";
    } catch (const engine::EngineError& e) {
        EXPECT_STREQ(e.what(),
                     "animation clip 'wave', curve 'Arm', scale key 1: keys are not in time order");
    }
    // The faulty curve is removed first, so the negative length is the only remaining reason for
    // Validate to throw.
    clip->curves.Clear();
    clip->length = -1;
    EXPECT_THROW(clip->Validate(), engine::EngineError);
}

}  // namespace
}  // namespace vztest

// The timeline director: its clock and wrap modes, what its tracks do to the
// bound objects, the custom clips' notifications, and binding faults.
#include <gmock/gmock.h>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_runner.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_runner.h"
#include "platform/media/audio_source.h"
#include "platform/timeline/director_runner.h"
#include "platform/timeline/playable_director.h"
#include "platform/timeline/timeline_clip_asset.h"
#include "support/core_world_fixture.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Writes every notification it gets as "name event clip-time".
std::vector<std::string> g_events;

// Custom clip asset that makes its notifications visible to the tests. The asset holds only
// settings; CreateBehaviour copies them into a behaviour, which does the logging to g_events while
// the director runs.
class NotedClip : public TimelineClipAsset {
    VZ_TIMELINE_CLIP(NotedClip)
  public:
    std::string label = "clip";
    // Holds a name rather than a node. The director's reference table supplies the node, so the
    // asset stays free of any one scene. Most tests leave the name unset, and such a clip still
    // plays.
    ExposedReference<Node> target;
    void Describe(FieldVisitor& v) override { v.Field("label", label); }
    void DescribeExposed(ExposedVisitor& v) override { v.Exposed("target", target); }
    std::unique_ptr<TimelineClipBehaviour> CreateBehaviour(
        const ExposedReferenceResolver& table) const override {
        // Keeps its own copies of the label and the resolved node, so a notification needs nothing
        // from the asset that made it.
        struct Behaviour : TimelineClipBehaviour {
            std::string label;
            Ref<Node> target;
            // Three decimals hide the rounding of summed frame steps: a clip time of 1/30 s
            // becomes "0.033", and the tests can compare whole strings.
            void Note(const char* what, const ClipFrame& f) {
                char t[32];
                std::snprintf(t, sizeof t, "%.3f", f.time);
                g_events.push_back(label + " " + what + " " + t);
            }
            void OnClipPlay(const ClipFrame& f) override {
                Note("play", f);
                // Renaming the target leaves a mark outside the log, by which a test can see that
                // the exposed reference led to the right node. A clip without a target skips this.
                if (Node* n = target.get()) n->name = "played by " + label;
            }
            void OnClipPause(const ClipFrame& f) override { Note("pause", f); }
            void PrepareFrame(const ClipFrame& f) override { Note("frame", f); }
        };
        auto b = std::make_unique<Behaviour>();
        b->label = label;
        // The name is looked up here, once, so the director's table must hold the entry before the
        // behaviour is created.
        b->target = target.Resolve(table);
        return b;
    }
};

// Returns a shared pointer so that a test can put the clip on a track and still set its target
// through its own copy.
std::shared_ptr<NotedClip> Noted(const std::string& label) {
    auto c = std::make_shared<NotedClip>();
    c->label = label;
    return c;
}

// The runners a timeline's tracks drive, as the standard services order them.
class Director : public vztest::CoreWorldTest {
  protected:
    // The runners go in before SetUp adds a PlayableDirector to the world.
    Director() {
        engine::AnimatorRunner::Install(world);
        engine::DirectorRunner::Install(world);
        engine::AudioRunner::Install(world);
    }
    TimelineAsset* asset = nullptr;
    PlayableDirector* director = nullptr;
    // Kept so that a test can switch the node itself off. The type is written with its namespace
    // because plain Node is the fixture's function for making nodes.
    engine::Node* directorNode = nullptr;

    void SetUp() override {
        // The log is a global shared by the tests in this process, so events left over from an
        // earlier one are dropped first.
        g_events.clear();
        asset = world.CreateObject<TimelineAsset>();
        asset->name = "intro";
        directorNode = Node("Director");
        director = directorNode->AddComponent<PlayableDirector>();
        director->playableAsset = asset;
    }
    // The events since the last call.
    std::vector<std::string> Events() { return std::exchange(g_events, {}); }
    // The message Play fails with, or "" when it plays.
    std::string PlayError() {
        // Only EngineError becomes text. Another kind of exception passes through and fails the
        // test, so it can't be taken for an expected message.
        try {
            director->Play();
        } catch (const EngineError& e) {
            return e.what();
        }
        return "";
    }
};

struct WrapCase {
    const char* name;
    DirectorWrapMode mode;
    PlayState stateAfter;
    double timeAfter;  // after 40 frames of a 1 s timeline
};

// Found by GoogleTest when it prints a parameter, so a failure shows the case's name instead of
// the bytes of the struct.
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class DirectorWrap : public Director, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(DirectorWrap, EndsAsItsWrapModeSays) {
    asset->SetDuration(1.0);
    director->wrapMode = GetParam().mode;
    director->Play();
    // 40 frames of 1/30 s make 1.333 s, which is 0.333 s past the end of the timeline, so the
    // three modes give different results.
    Frames(40);
    EXPECT_EQ(director->state(), GetParam().stateAfter);
    EXPECT_NEAR(director->time, GetParam().timeAfter, 1e-9);
}

// None and Hold both leave the clock at 1.0 and differ only in state: None pauses, Hold goes on
// playing. Loop carries the overshoot into the next round, so 40/30 - 1 leaves 10/30.
INSTANTIATE_TEST_SUITE_P(
    Modes, DirectorWrap,
    ::testing::Values(WrapCase{"None", DirectorWrapMode::None, PlayState::Paused, 1.0},
                      WrapCase{"Hold", DirectorWrapMode::Hold, PlayState::Playing, 1.0},
                      WrapCase{"Loop", DirectorWrapMode::Loop, PlayState::Playing, 10.0 / 30.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Director, EndsOnTheFrameItsClockReachesTheEndAndPlaysAgainFromTheStart) {
    asset->SetDuration(1.0);
    director->Play();
    Frames(29);
    // 29 steps reach only 0.967 s, so the director must not have ended yet.
    EXPECT_EQ(director->state(), PlayState::Playing);
    Frame();  // 30 steps of 1/30 s reach 1 s within the clock's slack
    EXPECT_EQ(director->state(), PlayState::Paused);
    director->Play();
    Frame();
    // The first run left the clock at the end. One step after Play reads 1/30 only if Play went
    // back to 0 first.
    EXPECT_NEAR(director->time, 1.0 / 30.0, 1e-9);
}

TEST_F(Director, StopRewindsAndPauseHolds) {
    asset->SetDuration(5.0);
    director->Play();
    Frames(30);
    director->Pause();
    Frames(10);
    // 30 playing frames give 1.0 s and the 10 paused ones add nothing. The 15 after the second
    // Play go on from there to 1.5 s, so Play rewinds after an end but not after a pause.
    EXPECT_NEAR(director->time, 1.0, 1e-9);
    director->Play();
    Frames(15);
    EXPECT_NEAR(director->time, 1.5, 1e-9);
    director->Stop();
    EXPECT_EQ(director->state(), PlayState::Paused);
    // Compared exactly, unlike the sums above, because Stop sets the clock to zero instead of
    // reaching it by steps.
    EXPECT_EQ(director->time, 0.0);
    Frames(5);
    EXPECT_EQ(director->time, 0.0);
}

TEST_F(Director, ClockFollowsTheUpdateMode) {
    asset->SetDuration(10.0);
    // 30 frames last 1 s of real time. At half speed the scaled clock gets 0.5 s, the unscaled one
    // the full 1.0 s, and the manual one doesn't move.
    world.time().timeScale = 0.5;
    const std::pair<DirectorUpdateMode, double> cases[] = {{DirectorUpdateMode::Scaled, 0.5},
                                                           {DirectorUpdateMode::Unscaled, 1.0},
                                                           {DirectorUpdateMode::Manual, 0.0}};
    for (auto [mode, after] : cases) {
        director->timeUpdateMode = mode;
        // Rewinds between the modes. Without it the unscaled case would start from the 0.5 s of
        // the scaled one and end at 1.5.
        director->Stop();
        director->Play();
        Frames(30);
        EXPECT_NEAR(director->time, after, 1e-9) << int(mode);
    }
}

// A clip holds from its start up to but not including its end: active at 1.0 and 1.999, inactive
// at 2.0. The end of the timeline is the exception, so a clip that lasts until then still holds at
// 3.0.
TEST_F(Director, ActivationTrackKeepsItsNodeActiveInsideItsClipsOnly) {
    engine::Node* actor = Node("Actor");
    TimelineTrack& track = asset->AddTrack("Actor", TrackKind::Activation);
    track.AddClip(1.0, 1.0);
    track.AddClip(2.5, 0.5);  // ends with the timeline
    director->SetBinding("Actor", actor);
    // The director is never played here; the test sets the time and Evaluate applies it, so frames
    // have no part in the result.
    director->timeUpdateMode = DirectorUpdateMode::Manual;
    const std::pair<double, bool> cases[] = {{0.0, false},  {0.999, false}, {1.0, true},
                                             {1.999, true}, {2.0, false},   {2.5, true},
                                             {3.0, true},   {2.2, false}};
    // The last case steps back from 3.0 to 2.2, between the clips, which shows that the state
    // follows from the time alone and not from the direction the clock moved.
    for (auto [t, active] : cases) {
        director->time = t;
        director->Evaluate();
        EXPECT_EQ(actor->activeSelf(), active) << "at " << t;
    }
}

TEST_F(Director, AnimationTrackPosesTheBoundNodeInClipTime) {
    auto* clip = world.CreateObject<AnimationClip>();
    clip->length = 2;
    TransformCurve curve;
    curve.position.Add({0, {0, 0, 0}});
    curve.position.Add({2, {0, 4, 0}});
    clip->curves.Add(curve);
    engine::Node* actor = Node("Actor");
    TimelineClip& c = asset->AddTrack("Walk", TrackKind::Animation).AddClip(1.0, 2.0);
    c.animation = clip;
    // Starts the animation 0.5 s in, so animation time is the time within the clip plus 0.5.
    c.clipIn = 0.5;
    // The binding goes by the track's name, "Walk"; the name of the node plays no part.
    director->SetBinding("Walk", actor);
    director->time = 2.0;  // 1 s into the clip, 1.5 s into the animation
    director->Evaluate();
    // The curve rises from 0 to 4 in 2 s, so 1.5 s gives 3. Ignoring clipIn would give 2.
    EXPECT_NEAR(actor->localPosition().y, 3.0f, 1e-5);
}

// A clip longer than its animation: the animation wraps round as its `loop`
// says, unless the clip's `wrap` makes it loop (a glTF animation, which
// never loops by itself) or hold its end.
TEST_F(Director, AnimationClipWrapDecidesPastTheAnimationsLength) {
    struct Case {
        bool loop;
        ClipWrap wrap;
        float y;  // 2.5 s into a 1 s animation from 0 to 4
    };
    // Time 2.5 in a 1 s animation is either held at its end, y = 4, or wrapped to 0.5, y = 2.
    // ClipWrap::Clip leaves the choice to the animation's own loop flag; Loop and Once override it
    // in the direction that flag would not take.
    const Case cases[] = {
        {false, ClipWrap::Clip, 4.0f},
        {true, ClipWrap::Clip, 2.0f},
        {false, ClipWrap::Loop, 2.0f},
        {true, ClipWrap::Once, 4.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "loop " << k.loop << ", wrap " << int(k.wrap));
        auto* clip = world.CreateObject<AnimationClip>();
        clip->length = 1;
        clip->loop = k.loop;
        TransformCurve curve;
        curve.position.Add({0, {0, 0, 0}});
        curve.position.Add({1, {0, 4, 0}});
        clip->curves.Add(curve);
        // Removes the track of the previous case, so that a single track named "Flap" is left to
        // bind.
        asset->tracks.clear();
        TimelineClip& c = asset->AddTrack("Flap", TrackKind::Animation).AddClip(0.0, 3.0);
        c.animation = clip;
        c.wrap = k.wrap;
        // A fresh node for each case keeps the pose of the previous case from passing for this
        // one's result.
        engine::Node* actor = Node("Actor");
        director->SetBinding("Flap", actor);
        director->time = 2.5;
        director->Evaluate();
        EXPECT_NEAR(actor->localPosition().y, k.y, 1e-4);
    }
}

TEST_F(Director, AudioTrackPlaysItsSoundInsideTheClipWhilePlaying) {
    engine::Node* speaker = Node("Speaker");
    auto* source = speaker->AddComponent<AudioSource>();
    // Three seconds of silence, longer than the 1 s clip, so the sound can't simply run out before
    // the check at 1.6 s.
    AudioClip* sound = AudioClip::FromSamples("pop", std::vector<float>(8000 * 3, 0.0f), 1, 8000);
    asset->AddTrack("Music", TrackKind::Audio).AddClip(0.5, 1.0).audio = sound;
    // The timeline goes on past the clip's end at 1.5 s, so the source falls silent because the
    // clip is over and not because the director has stopped.
    asset->SetDuration(3.0);
    director->SetBinding("Music", speaker->GetComponent<AudioSource>());
    director->time = 0.7;
    director->Evaluate();  // paused: no sound
    EXPECT_FALSE(source->isPlaying());
    // The clock was moved by hand to 0.7. Put back to 0, it reaches 0.6 after 18 frames, just
    // inside the clip that starts at 0.5.
    director->time = 0;
    director->Play();
    Frames(18);  // 0.6 s
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip.get(), sound);
    Frames(30);  // 1.6 s: out of the clip
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Director, CustomClipsAreToldPlayPauseAndFramesInOrder) {
    TimelineTrack& track = asset->AddTrack("Fx", TrackKind::Custom);
    track.AddClip(0.0, 0.1).custom = Noted("A");
    track.AddClip(0.1, 0.1).custom = Noted("B");
    asset->SetDuration(1.0);
    director->Play();
    Frames(2);
    // Play itself sends nothing. The first frame steps the clock to 1/30 and then tells the clip
    // of its play, followed by a frame at the same time.
    EXPECT_THAT(Events(), ElementsAre("A play 0.033", "A frame 0.033", "A frame 0.067"));
    Frame();  // 0.1: B begins where A ends
    // The clip that ends is told before the one that begins, and its pause carries its full length
    // as the time.
    EXPECT_THAT(Events(), ElementsAre("A pause 0.100", "B play 0.000", "B frame 0.000"));
    director->Pause();
    // Pause notifies at once, without waiting for a frame, and so does switching the node off at
    // the end of this test.
    EXPECT_THAT(Events(), ElementsAre("B pause 0.000"));
    director->Evaluate();  // by hand while paused: a frame, no play
    EXPECT_THAT(Events(), ElementsAre("B frame 0.000"));
    director->Play();
    Frame();
    // Resuming counts as a new play for a clip already under way. It is reported on the next step,
    // at 0.133 s of the timeline, hence 0.033 in B.
    EXPECT_THAT(Events(), ElementsAre("B play 0.033", "B frame 0.033"));
    directorNode->SetActive(false);
    EXPECT_THAT(Events(), ElementsAre("B pause 0.033"));
}

TEST_F(Director, LoopPlaysAClipAcrossTheWrapAgain) {
    asset->AddTrack("Fx", TrackKind::Custom).AddClip(0.0, 1.0).custom = Noted("A");
    director->wrapMode = DirectorWrapMode::Loop;
    director->Play();
    Frames(29);
    // Throws away the events of the first 29 frames, so that only those of the wrapping frame are
    // compared.
    Events();
    Frame();
    // The 30th frame takes the clock from the end back to 0. Although the clip fills the whole
    // timeline it is paused and played anew, and the pause carries the time after the wrap, 0.000,
    // not 1.000.
    EXPECT_THAT(Events(), ElementsAre("A pause 0.000", "A play 0.000", "A frame 0.000"));
}

TEST_F(Director, ExposedReferencesResolveThroughTheTableWhenBuilt) {
    auto clip = Noted("A");
    clip->target.exposedName = "hero";
    asset->AddTrack("Fx", TrackKind::Custom).AddClip(0.0, 1.0).custom = clip;
    engine::Node* hero = Node("Hero");
    // The table belongs to the director, and its key must match the exposedName given to the clip
    // above.
    director->SetReferenceValue("hero", hero);
    director->Play();
    // The rename happens in OnClipPlay, which arrives with the first frame after Play.
    Frame();
    EXPECT_EQ(hero->name, "played by A");
}

TEST_F(Director, BindingFaultsEndPlayWithAnErrorAndPlayNothing) {
    engine::Node* speaker = Node("Speaker");
    asset->AddTrack("Actor", TrackKind::Activation).AddClip(0, 1);
    auto clip = Noted("A");
    clip->target.exposedName = "hero";
    asset->AddTrack("Fx", TrackKind::Custom).AddClip(0, 1).custom = clip;
    struct Case {
        std::function<void()> arrange;
        std::string error;
    };
    // The cases build on one another, so their order matters: each arrange mends or adds to what
    // the earlier ones left. "hero" is still unresolved in the last case, yet the unknown track is
    // what gets reported, so binding names are checked before exposed references.
    const Case cases[] = {
        {[] {}, "track 'Actor' (activation) of timeline 'intro' has no binding"},
        {[&] { director->SetBinding("Actor", speaker->AddComponent<AudioSource>()); },
         "track 'Actor' (activation) binds a node, not a AudioSource"},
        {[&] { director->SetBinding("Actor", speaker); },
         "clip 0 of track 'Fx' (target) names the exposed reference 'hero', which references "
         "lack"},
        {[&] { director->SetBinding("Ghost", speaker); }, "no track 'Ghost' in timeline 'intro'"},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_THAT(PlayError(), HasSubstr(c.error));
        // A frame after the failed Play shows that the director did not start after all; the log
        // must still be empty once the cases are done.
        Frame();
        EXPECT_EQ(director->state(), PlayState::Paused);
    }
    EXPECT_TRUE(Events().empty());
    director->SetReferenceValue("hero", speaker);
    // Binding "Actor" a second time replaced its entry instead of adding one, so index 0 is
    // "Actor" and index 1 is "Ghost".
    director->bindings.RemoveAt(1);  // the binding of the unknown track
    EXPECT_EQ(PlayError(), "");
}

// Bindings are looked up through an index built with the timeline; changes
// made after it (a new target, entries renamed in place) still count.
TEST_F(Director, BindingsChangedAfterTheTimelineIsBuiltAreFollowed) {
    engine::Node* a = Node("A");
    engine::Node* b = Node("B");
    engine::Node* p = Node("P");
    asset->AddTrack("Actor", TrackKind::Activation).AddClip(0, 1);
    asset->AddTrack("Prop", TrackKind::Activation).AddClip(2, 1);
    director->SetBinding("Actor", a);
    director->SetBinding("Prop", p);
    director->timeUpdateMode = DirectorUpdateMode::Manual;
    director->time = 0.5;  // inside Actor's clip, outside Prop's
    // Switches the three nodes off, evaluates, and returns the names of those that are active
    // afterwards. What it returns was therefore turned on by this Evaluate and not left from an
    // earlier one.
    auto activeAfterEvaluate = [&] {
        for (engine::Node* n : {a, b, p}) n->SetActive(false);
        director->Evaluate();
        std::string out;
        for (engine::Node* n : {a, b, p})
            if (n->activeSelf()) out += n->name;
        return out;
    };
    EXPECT_EQ(activeAfterEvaluate(), "A");
    director->SetBinding("Actor", b);
    EXPECT_EQ(activeAfterEvaluate(), "B");
    // Writes to the entries directly instead of through SetBinding. Entry 0 still targets B and
    // entry 1 still targets P; only the names change places, so Actor's clip now switches on P.
    director->bindings[0].track = "Prop";  // now Prop -> B, Actor -> P
    director->bindings[1].track = "Actor";
    EXPECT_EQ(activeAfterEvaluate(), "P");
    director->bindings.Add({"Extra", Ref<Object>(a)});  // no such track: an error when built
    // Play refuses an unknown track when it builds the timeline, but one already built keeps
    // evaluating and ignores the extra entry, so A stays off.
    EXPECT_EQ(activeAfterEvaluate(), "P");
}

TEST_F(Director, PlayWithoutAnAssetIsAMissingReferenceAndStopIsFine) {
    director->playableAsset = nullptr;
    // Stop must not throw without an asset, whereas Play does, and the failed Play leaves the
    // director paused.
    director->Stop();
    EXPECT_THROW(director->Play(), MissingReferenceError);
    EXPECT_EQ(director->state(), PlayState::Paused);
}

}  // namespace

// Timeline files and the directors of scene files that play them: what a good
// file builds, and every fault named at its file, place and reason.
#include <gmock/gmock.h>

#include "content_fixture.h"
#include "platform/core/type_registry.h"
#include "platform/timeline/playable_director.h"

using namespace engine;
using contenttest::ContentTest;
using contenttest::PlaceOf;
using ::testing::HasSubstr;

namespace {

// Renames the node its exposed reference names when it plays, after its label.
class LabelClip : public TimelineClipAsset {
    // The clip is the shared description; what plays is the behaviour it creates. The file's
    // "fields" fill the label, its "exposed" entry gives the target a name, and the director's
    // references turn that name into a node. Renaming a node leaves a trace that a test can read
    // without any rendering.
    VZ_TIMELINE_CLIP(LabelClip)
  public:
    std::string label;
    ExposedReference<Node> target;
    // The string is the key looked for under "fields" in the timeline file.
    void Describe(FieldVisitor& v) override { v.Field("label", label); }
    // The string is the key under "exposed", and it is also the name that fault messages print, as
    // in "clip 0 of track 'Sign' (target)".
    void DescribeExposed(ExposedVisitor& v) override { v.Exposed("target", target); }
    // The method is const and the table comes from outside, so one asset can serve several
    // directors, each with its own node behind the same exposed name.
    std::unique_ptr<TimelineClipBehaviour> CreateBehaviour(
        const ExposedReferenceResolver& table) const override {
        struct Behaviour : TimelineClipBehaviour {
            std::string label;
            Ref<Node> target;
            // The target is dereferenced without a check, so the exposed name must have resolved
            // to a node by the time the clip plays.
            void OnClipPlay(const ClipFrame&) override { target->name = label; }
        };
        auto b = std::make_unique<Behaviour>();
        b->label = label;
        // Resolved once, when the behaviour is created, and not again on each play.
        b->target = target.Resolve(table);
        return b;
    }
};

// Actor's clip covers 0.5 s to 1 s and Sign's covers 0 s to 1 s, both inside the 2 s duration. The
// different starts let a test look at a moment when only one of them has begun.
const char* TIMELINE = R"({"duration": 2, "tracks": [
  {"name": "Actor", "kind": "activation", "clips": [{"start": 0.5, "duration": 0.5}]},
  {"name": "Sign", "kind": "custom", "clips": [
    {"start": 0, "duration": 1, "class": "LabelClip", "fields": {"label": "lit"},
     "exposed": {"target": "sign"}}]}]})";

// Tracks are bound by name, while the clip's target goes through the extra name "sign", which must
// match the timeline's "exposed" value. Only Actor is bound: the custom track needs no binding.
const char* DIRECTOR_FIELDS =
    R"({"playableAsset": {"asset": "t.timeline.json"}, "playOnAwake": true,
  "bindings": [{"track": "Actor", "target": {"node": "Stage/Actor"}}],
  "references": [{"name": "sign", "value": {"node": "Stage/Sign"}}]})";

// The text is pasted in as it stands, so it must be a complete JSON object. Actor starts inactive
// so that its activation can be seen.
std::string SceneWith(const std::string& directorFields) {
    return R"({"nodes": [{"name": "Stage",
  "components": [{"class": "PlayableDirector", "fields": )" +
           directorFields + R"(}],
  "children": [{"name": "Actor", "active": false}, {"name": "Sign"}]}]})";
}

// The fixture is constructed anew for each test, so the class is registered before the test body
// loads a file that names it.
class TimelineFile : public ContentTest {
  protected:
    // The test timeline names this clip class.
    TimelineFile() { engine::TypeRegistry::Get().Register<LabelClip>("LabelClip"); }
};

// Nothing here calls play: playOnAwake starts the director once frames run.
TEST_F(TimelineFile, BuildsTracksAndPlaysThemOnTheSceneBindings) {
    Write("t.timeline.json", TIMELINE);
    Write("s.json", SceneWith(DIRECTOR_FIELDS));
    const std::vector<engine::Node*> roots = loader->LoadScene("s.json");
    // Stops the test before roots[0] is read from an empty list.
    ASSERT_EQ(roots.size(), 1u);
    auto* director = roots[0]->GetComponent<PlayableDirector>();
    ASSERT_TRUE(director);
    const TimelineAsset& asset = *director->playableAsset;
    EXPECT_EQ(asset.duration(), 2.0);
    ASSERT_EQ(asset.tracks.size(), 2u);
    EXPECT_EQ(asset.tracks[1].kind, TrackKind::Custom);
    engine::Node* actor = roots[0]->Find("Actor");
    // 18 frames in all make 0.6 s, so a frame is 1/30 s and these three reach 0.1 s: Sign's clip
    // has begun, Actor's has not.
    Frames(3);
    EXPECT_FALSE(actor->activeSelf());
    // Found by position, because the clip has changed its name and Find("Sign") would no longer
    // match.
    EXPECT_EQ(roots[0]->GetChild(1)->name, "lit");  // the custom clip played on its reference
    // At 0.6 s the time lies within Actor's clip, from 0.5 s to 1 s.
    Frames(15);                                     // 0.6 s
    EXPECT_TRUE(actor->activeSelf());
}

// A row spoils one of the two files and leaves the other text empty, so the good version is used
// and the fault has a single source.
struct Fault {
    const char* what;
    std::string timeline;  // "" keeps TIMELINE
    std::string fields;    // "" keeps DIRECTOR_FIELDS
    const char* file;      // where the problem is: "t.timeline.json" or "s.json"
    const char* anchor;    // text at the problem's place
    const char* reason;
};

// Both files are checked through one load of the scene, as the timeline is reached only through
// the director's playableAsset.
TEST_F(TimelineFile, RefusesFaultsAtTheirPlace) {
    // Opens the object and its track list; each row that uses it has to close both with ]}.
    const std::string tracks = R"({"duration": 2, "tracks": [)";
    // Every timeline given here has a track named Actor, because the default fields bind one and
    // would otherwise add a fault of their own. Times are checked against the rest of the file: a
    // clip at 1.5 s lasting 1 s ends at 2.5 s, past the 2 s duration. Where something is absent,
    // the place is that of the enclosing value, such as the whole fields object for a missing
    // binding. The Glow reason stops after "LabelClip, " because other registered classes may
    // follow.
    const Fault faults[] = {
        {"unknown track kind", tracks + R"({"name": "Actor", "kind": "lights"}]})", "",
         "t.timeline.json", "\"lights\"",
         "unknown track kind 'lights' (kinds: activation, animation, audio, custom)"},
        {"unknown clip class", tracks + R"({"name": "Actor", "kind": "activation"},
            {"name": "Fx", "kind": "custom", "clips": [{"start": 0, "duration": 1, "class": "Glow"}]}]})",
         "", "t.timeline.json", "\"Glow\"", "unknown clip class 'Glow' (clip classes: LabelClip, "},
        {"misspelt clip class", tracks + R"({"name": "Actor", "kind": "activation"},
            {"name": "Fx", "kind": "custom", "clips": [{"start": 0, "duration": 1, "class": "LabelClp"}]}]})",
         "", "t.timeline.json", "\"LabelClp\"",
         "unknown clip class 'LabelClp' (did you mean 'LabelClip'?)"},
        {"behaviour class as a clip class", tracks + R"({"name": "Actor", "kind": "activation"},
            {"name": "Fx", "kind": "custom", "clips": [{"start": 0, "duration": 1, "class": "PlayableDirector"}]}]})",
         "", "t.timeline.json", "\"PlayableDirector\"",
         "'PlayableDirector' is a behaviour, not a clip class"},
        {"clip before 0",
         tracks +
             R"({"name": "Actor", "kind": "activation", "clips": [{"start": -1, "duration": 1}]}]})",
         "", "t.timeline.json", "-1", "a clip starts at 0 s or later, not at -1 s"},
        {"empty clip",
         tracks +
             R"({"name": "Actor", "kind": "activation", "clips": [{"start": 0, "duration": 0}]}]})",
         "", "t.timeline.json", "0}", "a clip lasts longer than 0 s, not 0 s"},
        {"clip past the end",
         tracks +
             R"({"name": "Actor", "kind": "activation", "clips": [{"start": 1.5, "duration": 1}]}]})",
         "", "t.timeline.json", "{\"start\": 1.5",
         "clip 0 of track 'Actor' ends at 2.5 s, after the timeline's end at 2 s"},
        {"overlapping clips", tracks + R"({"name": "Actor", "kind": "activation", "clips": [
            {"start": 0, "duration": 1}, {"start": 0.5, "duration": 1}]}]})",
         "", "t.timeline.json", "0.5",
         "clip 1 of track 'Actor' starts at 0.5 s, before clip 0 ends at 1 s"},
        {"animation clip without its clip",
         tracks +
             R"({"name": "Actor", "kind": "animation", "clips": [{"start": 0, "duration": 1}]}]})",
         "", "t.timeline.json", "{\"start\"",
         "a clip of this track needs \"clip\": an AnimationClip asset"},
        {"animation clip's wrap misspelt",
         tracks + R"({"name": "Actor", "kind": "animation", "clips": [
            {"start": 0, "duration": 1, "wrap": "Lop"}]}]})",
         "", "t.timeline.json", "\"Lop\"",
         "unknown member 'Lop' of enum ClipWrap (did you mean 'Loop'?)"},
        {"unknown exposed reference",
         tracks +
             R"({"name": "Actor", "kind": "activation"}, {"name": "Fx", "kind": "custom", "clips": [
            {"start": 0, "duration": 1, "class": "LabelClip", "exposed": {"taget": "sign"}}]}]})",
         "", "t.timeline.json", "\"taget\"",
         "unknown exposed reference 'taget' of LabelClip (exposed references: target)"},
        {"missing binding", "", R"({"playableAsset": {"asset": "t.timeline.json"}})", "s.json",
         "{\"playableAsset\"",
         "track 'Actor' (activation) of timeline 't' has no binding: bind it to a node"},
        {"binding of no track", "",
         R"({"playableAsset": {"asset": "t.timeline.json"},
            "bindings": [{"track": "Actor", "target": {"node": "Stage/Actor"}},
                         {"track": "Actr", "target": {"node": "Stage/Actor"}}],
            "references": [{"name": "sign", "value": {"node": "Stage/Sign"}}]})",
         "s.json", "\"Actr\"", "no track 'Actr' in timeline 't' (tracks: Actor, Sign)"},
        {"binding of the wrong kind", "",
         R"({"playableAsset": {"asset": "t.timeline.json"},
            "bindings": [{"track": "Actor", "target": {"component": "Stage", "class": "PlayableDirector"}}],
            "references": [{"name": "sign", "value": {"node": "Stage/Sign"}}]})",
         "s.json", "{\"component\"",
         "track 'Actor' (activation) binds a node, not a PlayableDirector"},
        {"exposed reference the table lacks", "",
         R"({"playableAsset": {"asset": "t.timeline.json"},
            "bindings": [{"track": "Actor", "target": {"node": "Stage/Actor"}}],
            "references": []})",
         "s.json", "[]",
         "clip 0 of track 'Sign' (target) names the exposed reference 'sign', which references "
         "lack"},
    };
    // All rows share one world and loader and reuse the same two file names, so a row passes only
    // if its newly written text is the one read.
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        const std::string timeline = f.timeline.empty() ? TIMELINE : f.timeline;
        const std::string scene = SceneWith(f.fields.empty() ? DIRECTOR_FIELDS : f.fields);
        Write("t.timeline.json", timeline);
        Write("s.json", scene);
        // Compared as a std::string, since == on two char pointers would compare addresses. The
        // anchor has to be looked up in the text of the file that the problem names.
        const std::string& text = std::string(f.file) == "s.json" ? scene : timeline;
        const std::string problems = ProblemsOf("s.json");
        // File, place and reason are matched as one unbroken string, so the right reason at the
        // wrong place fails. Further problems in the output do not matter.
        EXPECT_THAT(problems,
                    HasSubstr(Shown(f.file) + ":" + PlaceOf(text, f.anchor) + ": " + f.reason));
        // Holds for timeline faults too: a bad asset refuses the whole scene. It also means the
        // next row starts without a leftover Stage.
        EXPECT_EQ(world.FindNode("Stage"), nullptr);  // nothing of the scene is kept
    }
}

}  // namespace

// Hostile content files, each a small fixture written here, through the real
// `vuruz check` and `vuruz play`: every one ends with exit 1 and the file, the
// place and the reason, the same in both commands, and never with a signal,
// an abort, a runtime failure (3) or a hang.
#include <functional>
#include <vector>

#include "app/player_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::HasSubstr;
using vztest::Outcome;
using vztest::PlaceOf;
using vztest::PlayerTest;

// Each case must write this file, because the loop hands it to both commands.
constexpr const char* SCENE = "scene.json";

// A scene whose director plays `timeline` as soon as it wakes, so `play` has to load it. Both
// arguments are pasted in unescaped: `timeline` inside quotes, `bindings` as raw JSON.
std::string Director(const std::string& timeline, const std::string& bindings = "[]") {
    return R"({"nodes": [{"name": "D", "components": [{"class": "PlayableDirector", "fields": {
      "playableAsset": {"asset": ")" +
           timeline + R"("}, "playOnAwake": true, "bindings": )" + bindings +
           R"(}}], "children": [{"name": "N"}]}]})";
}

// A timeline of one animation track whose clip names `clip`.
std::string TimelineNaming(const std::string& clip) {
    // The quoted name occurs once in the text, which lets PlaceOf find the reference by searching
    // for it.
    return R"({"tracks": [{"name": "A", "kind": "animation", "clips": [
      {"start": 0, "duration": 1, "clip": {"asset": ")" +
           clip + R"("}}]}]})";
}

// Tracks(3) names its tracks T0, T1 and T2; `firstName` replaces only the first, so one name can
// be made faulty.
std::string Tracks(size_t count, const std::string& firstName = "T0") {
    std::string out = R"({"tracks": [)";
    for (size_t i = 0; i < count; ++i)
        out += std::string(i ? ", " : "") + R"({"name": ")" +
               (i ? "T" + std::to_string(i) : firstName) + R"(", "kind": "activation"})";
    return out + "]}";
}

// The 32-bit integer `after` bytes past the end of an EXR header attribute's
// name, set to `value` (little-endian, as the file).
void PatchExr(const fs::path& exr, const std::string& attribute, size_t after, int32_t value) {
    // Opened for reading and writing without truncation, so the rest of the image stays as it was.
    std::fstream f(exr, std::ios::binary | std::ios::in | std::ios::out);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    // Attribute names in an EXR header end in a NUL; searching with it avoids a match on a longer
    // name that merely starts the same.
    const size_t at = bytes.find(attribute + '\0');
    ASSERT_NE(at, std::string::npos) << attribute;
    // For "dataWindow" and `after` = 18 this skips the name and its NUL, then 6 bytes of type name
    // (box2i and its NUL), 4 of size and 8 of xMin and yMin, landing on xMax. The seek also lets
    // the stream turn from reading to writing.
    f.seekp(std::streamoff(at + attribute.size() + 1 + after));
    char le[4];
    // 3999 is 0x0F9F, written as 9F 0F 00 00. The shift is done unsigned so that a negative value
    // keeps its bit pattern.
    for (int i = 0; i < 4; ++i) le[i] = char((uint32_t(value) >> (8 * i)) & 0xff);
    f.write(le, 4);
}

// The members are public because the cases' lambdas reach them through a reference to the fixture.
class HostileContentTest : public PlayerTest {
  public:
    fs::path root;
    void SetUp() override {
        // The base goes first, since `root` is built from its `tmp`.
        PlayerTest::SetUp();
        root = tmp / "content";
        fs::create_directories(root);
    }
    void Put(const std::string& name, const std::string& text) { Write(root / name, text); }
    // A vertex animation of the examples, copied with its sidecar as `name`.
    void PutVat(const std::string& example, const std::string& name) {
        // The path has no extension, so one stem yields both the image and its sidecar. copy_file
        // throws if the target exists, so each `name` can be used once per cleared root.
        const fs::path from = fs::path(VUZ_SOURCE_DIR) / "examples" / example;
        fs::copy_file(from.string() + ".exr", root / (name + ".exr"));
        fs::copy_file(from.string() + ".json", root / (name + ".json"));
    }
    // A crowd of the 21-vertex bird's mesh animated by `texture`.
    std::string Crowd(const std::string& texture) {
        // Writes the material as a side effect. The mesh is fixed to bird.exr, so the caller has
        // to put that file there as well; only the texture varies.
        Put("flock.material.json", R"({"shader": "Engine/VAT"})");
        return R"({"nodes": [{"name": "Eye", "components": [{"class": "Camera"}]},
          {"name": "Crowd", "components": [{"class": "VATLoader", "fields": {
            "instancingNum": 4, "instancingMesh": {"asset": "bird.exr"},
            "instancingMat": {"asset": "flock.material.json"},
            "VATTexture": {"asset": ")" +
               texture + R"("}}}]}]})";
    }
};

struct Case {
    // Shown by SCOPED_TRACE when an expectation of this case fails.
    const char* what;
    // Writes the fixture into the content root; returns the problem's line as
    // `check` prints it, less the root ("file:line:column: reason").
    std::function<std::string(HostileContentTest&)> make;
};

TEST_F(HostileContentTest, CheckAndPlayRefuseEachFaultAtItsPlaceAlike) {
    const Case cases[] = {
        {"a timeline whose clip names the timeline itself",
         [](HostileContentTest& t) {
             // The same string is written and searched, so the expected line and column follow the
             // fixture if its layout changes.
             const std::string self = TimelineNaming("self.timeline.json");
             t.Put("self.timeline.json", self);
             t.Put(SCENE, Director("self.timeline.json"));
             return "self.timeline.json:" + PlaceOf(self, "\"self.timeline.json\"") +
                    ": a reference cycle: self.timeline.json -> self.timeline.json";
         }},
        {"two timelines naming each other",
         [](HostileContentTest& t) {
             // Kept in a variable because the fault lies in this file: loading goes from a to b,
             // and b's reference back to a closes the cycle.
             const std::string b = TimelineNaming("a.timeline.json");
             t.Put("a.timeline.json", TimelineNaming("b.timeline.json"));
             t.Put("b.timeline.json", b);
             t.Put(SCENE, Director("a.timeline.json"));
             return "b.timeline.json:" + PlaceOf(b, "\"a.timeline.json\"") +
                    ": a reference cycle: a.timeline.json -> b.timeline.json -> a.timeline.json";
         }},
        {"a chain of timelines deeper than the nesting limit",
         [](HostileContentTest& t) {
             // Files t0 to t39 are written, and t39 names a t40 that does not exist. The depth
             // limit stops the walk long before that, so the missing file is not what gets
             // reported.
             for (int i = 0; i < 40; ++i)
                 t.Put("t" + std::to_string(i) + ".timeline.json",
                       TimelineNaming("t" + std::to_string(i + 1) + ".timeline.json"));
             t.Put(SCENE, Director("t0.timeline.json"));
             // This is the text of t31, the 32nd file counting from t0; its reference to t32 would
             // be the 33rd level. The expected message is cut after the chain's first name, as a
             // substring is enough.
             const std::string last = TimelineNaming("t32.timeline.json");
             return "t31.timeline.json:" + PlaceOf(last, "\"t32.timeline.json\"") +
                    ": assets are nested more than 32 deep (t0.timeline.json -> ";
         }},
        {"a chain of templates deeper than the nesting limit",
         [](HostileContentTest& t) {
             // Builds the template that names number `next`, so t31.json holds naming(32), and its
             // place is searched in that same text.
             auto naming = [](int next) {
                 return R"({"root": {"name": "R", "components": [{"class": "TargetReveal",
                   "fields": {"content": {"template": "t)" +
                        std::to_string(next) + R"(.json"}}}]}})";
             };
             for (int i = 0; i < 40; ++i) t.Put("t" + std::to_string(i) + ".json", naming(i + 1));
             const std::string scene = R"({"nodes": [{"name": "S", "components": [
               {"class": "TargetReveal", "fields": {"content": {"template": "t0.json"}}}]}]})";
             t.Put(SCENE, scene);
             return "t31.json:" + PlaceOf(naming(32), "\"t32.json\"") +
                    ": templates are nested more than 32 deep (t0.json -> t1.json -> ";
         }},
        {"more tracks than a timeline holds",
         [](HostileContentTest& t) {
             // One more than the limit of 10000. The fault is placed at the first bracket, where
             // the track array opens.
             const std::string many = Tracks(10'001);
             t.Put("many.timeline.json", many);
             t.Put(SCENE, Director("many.timeline.json"));
             return "many.timeline.json:" + PlaceOf(many, "[") +
                    ": the timeline has 10001 tracks: a timeline holds at most 10000";
         }},
        {"a track name past the authored string limit",
         [](HostileContentTest& t) {
             // 20000 characters exceed the limit of 16384. The search below needs only the opening
             // quote and a few letters to find the name.
             const std::string named = Tracks(1, std::string(20'000, 'x'));
             t.Put("long.timeline.json", named);
             t.Put(SCENE, Director("long.timeline.json"));
             return "long.timeline.json:" + PlaceOf(named, "\"xxx") +
                    ": the string has 20000 characters: an authored text holds at most 16384";
         }},
        {"a 14-vertex animation on the 21-vertex bird",
         [](HostileContentTest& t) {
             // Both examples are called bird, so the 14-vertex one is stored as `small`. The fault
             // is placed at the texture and not at the mesh, as VATLoader::CheckAuthored reports
             // it against `VATTexture`.
             t.PutVat("vat/bird", "bird");
             t.PutVat("containers/vat/bird", "small");
             const std::string scene = t.Crowd("small.exr");
             t.Put(SCENE, scene);
             return std::string(SCENE) + ":" + PlaceOf(scene, "{\"asset\": \"small.exr\"}") +
                    ": the vertex animation 'small' is baked for 14 vertices, but mesh 'bird' has "
                    "21";
         }},
        {"a material animating the 21-vertex bird by a 14-vertex animation",
         [](HostileContentTest& t) {
             // The mismatch is now reached through a material file. The scene itself does not name
             // the animation, so the place is the renderer's mesh reference.
             t.PutVat("vat/bird", "bird");
             t.PutVat("containers/vat/bird", "small");
             t.Put("look.material.json",
                   R"({"shader": "Engine/Unlit", "textures": {"_PositionTex": "small.exr"}})");
             const std::string scene =
                 R"({"nodes": [{"name": "Eye", "components": [{"class": "Camera"}]},
                   {"name": "Bird", "components": [{"class": "MeshRenderer", "fields": {
                     "mesh": {"asset": "bird.exr"},
                     "sharedMaterial": {"asset": "look.material.json"}}}]}]})";
             t.Put(SCENE, scene);
             return std::string(SCENE) + ":" + PlaceOf(scene, "{\"asset\": \"bird.exr\"}") +
                    ": material 'look': the vertex animation 'small' is baked for 14 vertices";
         }},
        {"an EXR whose pixel data is shorter than its data window",
         [](HostileContentTest& t) {
             t.PutVat("vat/bird", "bird");
             // Header and sidecar agree on 4000 vertices; the data is the bird's 21.
             PatchExr(t.root / "bird.exr", "dataWindow", 6 + 4 + 8, 3999);
             // The sidecar is changed along with the header so that the two counts do not
             // contradict each other and the short pixel data is the fault met. The 17 characters
             // replaced are exactly `"vertexCount": 21`; if they were absent, replace would throw.
             std::string side = PlayerTest::Slurp(t.root / "bird.json");
             side.replace(side.find("\"vertexCount\": 21"), 17, "\"vertexCount\": 4000");
             t.Put("bird.json", side);
             t.Put(SCENE, t.Crowd("bird.exr"));
             // No line or column here, since the file is binary; the expected text stops before
             // the byte counts.
             return std::string("bird.exr: not a readable OpenEXR image: chunk 0 of 2 unpacks to ");
         }},
        {"a VAT sidecar that is not JSON",
         [](HostileContentTest& t) {
             t.PutVat("vat/bird", "bird");
             // On the second line two spaces, the 13-character quoted key, a colon and a space
             // come before the brace, which puts it in column 18.
             t.Put("bird.json", "{\"frameCount\": 24,\n  \"vertexCount\": }");
             t.Put(SCENE, t.Crowd("bird.exr"));
             return std::string("bird.json:2:18: syntax error");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases reuse file names such as bird.exr, so each starts from an empty root and cannot
        // lean on files of the one before.
        fs::remove_all(root);
        fs::create_directories(root);
        // `make` has to run before the commands, as it writes what they read.
        const std::string problem = root.string() + "/" + c.make(*this);
        const std::string scene = Quote((root / SCENE).string());
        // The time limit turns a hang into a failure of this case.
        const Outcome check = Vuruz("check " + scene, "timeout -s KILL 120");
        EXPECT_EQ(check.code, 1) << check.err;
        // `check` prints problems on standard output, its result, while `play` prints them on
        // standard error.
        EXPECT_THAT(check.out, HasSubstr(problem)) << check.out.substr(0, 2000);
        const fs::path frames = tmp / "frames";
        const Outcome play = Vuruz(
            "play " + scene + " --seconds 0.2 --size 64x64 --frames " + Quote(frames.string()),
            "timeout -s KILL 120");
        // Without OpenGL only the `play` half is skipped; the `check` half above has already been
        // tested for this case.
        if (WithoutGl(play)) continue;
        EXPECT_EQ(play.code, 1) << play.err.substr(0, 2000);
        EXPECT_THAT(play.err, HasSubstr(problem)) << play.err.substr(0, 2000);
        EXPECT_FALSE(fs::exists(frames)) << "nothing ran";
    }
}

// Session files are read by `play` alone: each fault is refused at its entry.
TEST_F(HostileContentTest, ASessionsBadKeyOrLongStringIsRefusedAtItsPlace) {
    struct SessionCase {
        const char* what;
        std::string entries;
        const char* expected;
    };
    // The expected texts are prefixes, so the end of a message may vary. In the last case a valid
    // entry comes first, which shows that the index counts from 0 and names the faulty entry.
    const SessionCase cases[] = {
        {"a key no keyboard has", R"([{"time": 0, "kind": "key", "key": "spcae"}])",
         "entry 0 (/entries/0/key): unknown key \"spcae\" (did you mean 'space'?)"},
        {"a key whose name is a long string",
         R"([{"time": 0, "kind": "key", "key": ")" + std::string(20'000, 'k') + "\"}]",
         "entry 0 (/entries/0/key): the string has 20000 characters: a session's strings hold at "
         "most 16384"},
        {"a target name past the string limit",
         R"([{"time": 0, "kind": "arStarted"}, {"time": 0, "kind": "target", "target": ")" +
             std::string(100'000, 't') + R"(", "status": "no_pose"}])",
         "entry 1 (/entries/1/target): the string has 100000 characters"},
    };
    // The scene has no fault, so a refusal can come only from the session.
    Put(SCENE, R"({"nodes": [{"name": "Eye", "components": [{"class": "Camera"}]}]})");
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path session = tmp / "session.json";
        Write(session, R"({"format": "vuruz-session", "entries": )" + c.entries + "}");
        const fs::path frames = tmp / "frames";
        const Outcome play = Vuruz(
            "play " + Quote((root / SCENE).string()) + " --session " + Quote(session.string()) +
                " --seconds 0.2 --size 64x64 --frames " + Quote(frames.string()),
            "timeout -s KILL 120");
        // This test runs nothing but `play`, so without OpenGL the whole test is skipped.
        if (WithoutGl(play)) GTEST_SKIP() << play.err;
        EXPECT_EQ(play.code, 1) << play.err.substr(0, 2000);
        EXPECT_THAT(play.err, HasSubstr(session.string() + ": " + c.expected))
            << play.err.substr(0, 2000);
        // The shortest overlong string has 20000 characters, so a message under 2000 bytes cannot
        // contain it whole.
        EXPECT_LT(play.err.size(), 2000u) << "the string is not echoed";
        EXPECT_FALSE(fs::exists(frames));
    }
}

}  // namespace

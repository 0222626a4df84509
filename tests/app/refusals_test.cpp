// What the program refuses, and how: a bad command line exits with 2 before
// anything runs, content faults with 1 (file, place and reason), an output
// that cannot be written with 3; only the program's own message reaches the
// user.
#include "app/player_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using vztest::Outcome;
using vztest::PlaceOf;
using vztest::PlayerTest;

// Counts the places in text where part starts, resuming one character after each hit, so
// overlapping matches count too: "aaa" holds "aa" twice. An empty part would match at every
// position and at the end, giving the size plus one. The tests below count line breaks with it to
// pin how many lines a run printed, and whole messages to show that a problem is reported once.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Three answers to a wrong first word. 'run' gets the full list, 'plya' is close enough to a
// command to get a suggestion, and a line with no command gets the list in another wording. The
// scene after the first two is the example, so the command is the only fault.
TEST_F(PlayerTest, AnUnknownCommandIsNamedWithTheKnownOnes) {
    const Outcome run = Vuruz("run " + Quote(Example()));
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.err,
                HasSubstr("unknown command 'run'; the commands are play, live, check, classes, "
                          "locate, rate, evaluate, track and compile-targets"));
    const Outcome typo = Vuruz("plya " + Quote(Example()));
    EXPECT_EQ(typo.code, 2);
    EXPECT_THAT(typo.err, HasSubstr("unknown command 'plya' (did you mean 'play'?)"));
    const Outcome none = Vuruz("");
    EXPECT_EQ(none.code, 2);
    EXPECT_THAT(none.err, HasSubstr("name a command: play, live, check, classes, locate, rate, "
                                    "evaluate, track or compile-targets"));
}

// Runs each bad value through a real command line and compares the whole of stderr, so a second
// line or a changed range breaks the test. The valid run at the end shows that the lower end of
// the range is usable and not just accepted.
TEST_F(PlayerTest, BadSecondsSizesAndQualitiesAreRefusedWithTheAcceptedRange) {
    // The test doesn't make this folder itself, so finding it after a refusal would mean that the
    // run had already begun to write.
    const fs::path frames = tmp / "frames";
    struct Case {
        const char* option;
        const char* value;
        const char* message;
    };
    const char* SECONDS = "is not a number of seconds more than 0 and at most 86400 (24 hours)";
    const char* SIZE = "is not WIDTHxHEIGHT in even pixels from 16 to 8192";
    const char* QUALITY = "is not fast, balanced or best";
    // Each value goes wrong in its own way. "nan" compares false with both bounds, so a test for
    // being outside the range would let it through. 86400.5 is just past the limit, "2s" and
    // "720x1280x2" begin well but have text left over, and 99999999999 doesn't fit in 32 bits. 721
    // is in range but odd, 8 is even but below 16, and "Fast" differs from an accepted word only
    // in its capital.
    const Case cases[] = {
        {"--seconds", "-1", SECONDS},       {"--seconds", "0", SECONDS},
        {"--seconds", "nan", SECONDS},      {"--seconds", "inf", SECONDS},
        {"--seconds", "1e12", SECONDS},     {"--seconds", "86400.5", SECONDS},
        {"--seconds", "abc", SECONDS},      {"--seconds", "2s", SECONDS},
        {"--size", "720x", SIZE},           {"--size", "+720x1280", SIZE},
        {"--size", "720x1280x2", SIZE},     {"--size", "99999999999x1280", SIZE},
        {"--size", "721x1280", SIZE},       {"--size", "8x8", SIZE},
        {"--quality", "veryfast", QUALITY}, {"--quality", "Fast", QUALITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        const Outcome r = Vuruz("play " + Quote(Example()) + " " + c.option + " " + Quote(c.value) +
                                " --frames " + Quote(frames.string()));
        EXPECT_EQ(r.code, 2);
        // The message is put together from the option and the value as typed. Only --size adds a
        // sample value at the end; the other options close with the line break.
        EXPECT_EQ(r.err, std::string("vuruz play: ") + c.option + " '" + c.value + "' " +
                             c.message +
                             (std::string(c.option) == "--size" ? ", such as 720x1280\n" : "\n"));
        // Every case shares this folder, so it has to be absent each time round. The pictures
        // looked for after the loop can then come only from the tiny run.
        EXPECT_FALSE(fs::exists(frames));
    }
    // The smallest length still runs a frame.
    const Outcome tiny = Vuruz("play " + Quote(Example()) +
                               " --seconds 0.001 --size 64x64 --frames " + Quote(frames.string()));
    // The skip comes after the loop, so the refusals are still checked on a machine where nothing
    // can be drawn.
    if (WithoutGl(tiny)) GTEST_SKIP() << tiny.err;
    EXPECT_EQ(tiny.code, 0) << tiny.err;
    EXPECT_TRUE(fs::exists(frames / "frame_00001.png"));
    // The 0.5 second run further down reports 15 frames, or 30 a second. At that rate 0.001 s is
    // 0.03 of a frame, and it still has to give one picture and no second one. Picture numbers
    // start at 1.
    EXPECT_FALSE(fs::exists(frames / "frame_00002.png"));
}

// The three cases are an unknown format, a known format that the size can't satisfy, and a known
// format with no video to use it for. In the second, 182 is even and so passes the --size rule,
// but 182 / 4 leaves 2, which makes the packing rule the one that refuses it.
TEST_F(PlayerTest, AReadbackTheFramesCannotTakeIsRefusedBeforeAnythingRuns) {
    const fs::path video = tmp / "out.mp4";
    const struct {
        std::string options;
        std::string message;
    } cases[] = {
        {"--readback yuv --out " + Quote(video.string()),
         "vuruz play: --readback 'yuv' is not nv12 or rgba\n"},
        {"--readback nv12 --size 182x320 --out " + Quote(video.string()),
         "vuruz play: --readback nv12: the size 182x320 does not pack into planes (a width that "
         "is a multiple of 4 and an even height)\n"},
        {"--readback rgba --frames " + Quote((tmp / "frames").string()),
         "--readback requires --out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Outcome r = Vuruz("play " + Quote(Example()) + " " + c.options);
        EXPECT_EQ(r.code, 2);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // Both possible outputs are looked for in every case, whichever one its options name.
        EXPECT_FALSE(fs::exists(video));
        EXPECT_FALSE(fs::exists(tmp / "frames"));
    }
}

// Refusals by every command, each tried before anything runs: a folder that
// is no content root is the same usage error to every command, and an output
// that cannot be written stops a long run before it starts (no result printed).
TEST_F(PlayerTest, EachRefusalNamesItsCauseWithOneCodeForOneFault) {
    fs::create_directories(tmp / "bare");
    // A plain file stands where a folder is needed. A path below it fails with "Not a directory"
    // whatever the user's rights are, so the test also holds for root, whom a read-only folder
    // would not stop.
    Write(tmp / "file", "a file, not a folder");
    const std::string bare = Quote((tmp / "bare").string());
    // One text is shared by check, play and evaluate, so the wording can't drift apart between
    // commands; only the program and command name in front differs.
    const std::string noIndex =
        "'" + (tmp / "bare").string() + "' holds no scenes index (scenes.json)";
    const std::string slope = std::string(VUZ_SOURCE_DIR) + "/examples/slope/";
    // Starts with a space because it is appended straight to the command's name. The scene and the
    // session are the example's own, which leaves the output path as the only thing to refuse.
    const std::string walk = " --scene " + Quote(slope + "scenes/slope.scene.json") +
                             " --session " + Quote(slope + "session/walk.json");
    const std::string blocked = (tmp / "file" / "x").string();
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {"check " + bare, 2, "vuruz check: " + noIndex},
        {"play " + bare + " --frames " + Quote((tmp / "frames").string()), 2,
         "vuruz play: " + noIndex},
        {"evaluate --scene " + bare + " --session " + Quote(slope + "session/walk.json"), 2,
         "vuruz evaluate: " + noIndex},
        {"evaluate" + walk + " --plot " + Quote(blocked + ".png"), 3,
         "vuruz evaluate: cannot write '" + blocked + ".png': Not a directory"},
        {"evaluate" + walk + " --details " + Quote(blocked + ".csv"), 3,
         "vuruz evaluate: cannot write '" + blocked + ".csv': Not a directory"},
        {"track " + Quote(slope + "session/walk.mp4") + " --scene " +
             Quote(slope + "scenes/slope.scene.json") + " --out " + Quote(blocked + ".json"),
         3, "vuruz track: cannot write '" + blocked + ".json': Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = Vuruz(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // The whole of stderr is compared, so a progress line printed before the refusal would
        // fail the case as well.
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(tmp / "frames"));
    }
}

// The version goes to stdout with nothing on stderr. MatchesRegex has to match the entire output,
// so extra text before or after the three numbers fails.
TEST_F(PlayerTest, TheVersionIsTheProgramsNameAndNumber) {
    const Outcome r = Vuruz("--version");
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(r.out, ::testing::MatchesRegex("vuruz [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    EXPECT_EQ(r.err, "");
}

// An output in folders that are not there yet: they are made, and the run says so.
TEST_F(PlayerTest, AnOutputsMissingFoldersAreMadeAndNamed) {
    // Two levels are absent here. The message is expected to name the topmost folder made, "new",
    // and not the one that directly holds the video.
    const fs::path video = tmp / "new" / "deeper" / "x.mp4";
    const Outcome r = Vuruz("play " + Quote(Example()) + " --seconds 0.1 --size 64x64 --out " +
                            Quote(video.string()));
    if (WithoutGl(r)) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("vuruz play: made the folder '" + (tmp / "new").string() +
                                 "' for '" + video.string() + "'\n"));
    // This overload of file_size throws when there is no file, so an absent video fails the test
    // just as an empty one does.
    EXPECT_GT(fs::file_size(video), 0u);
    // Folders that are there already are not named.
    const Outcome again = Vuruz("play " + Quote(Example()) + " --seconds 0.1 --size 64x64 --out " +
                                Quote(video.string()));
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_THAT(again.err, Not(HasSubstr("made the folder")));
}

// The ending is judged as a usage error (2), unlike the unwritable outputs (3): the folder exists
// and could take the file, and only the name is wrong.
TEST_F(PlayerTest, AVideoNotNamedMp4IsRefusedInOneLineOfOurOwn) {
    const fs::path out = tmp / "x.txt";
    const Outcome r = Vuruz("play " + Quote(Example()) + " --out " + Quote(out.string()));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "vuruz play: --out '" + out.string() +
                         "': the video is written as MP4, name a file ending in .mp4 (or write "
                         "pictures with --frames DIR)\n");
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(PlayerTest, AnOutputThatCannotBeWrittenGivesTheSystemsReason) {
    Write(tmp / "file", "a file, not a folder");
    // Both outputs lie below the plain file. The video's name ends in .mp4, so it gets past the
    // check on the name and fails on the path itself.
    const fs::path frames = tmp / "file" / "frames", video = tmp / "file" / "x.mp4";
    const Outcome pictures =
        Vuruz("play " + Quote(Example()) + " --seconds 0.1 --frames " + Quote(frames.string()));
    if (WithoutGl(pictures)) GTEST_SKIP() << pictures.err;
    EXPECT_EQ(pictures.code, 3);
    EXPECT_THAT(pictures.err,
                HasSubstr("vuruz play: cannot write '" + frames.string() + "': Not a directory\n"));
    // The pictures run has already shown that this machine can draw, so the second run needs no
    // skip of its own.
    const Outcome mp4 =
        Vuruz("play " + Quote(Example()) + " --seconds 0.1 --out " + Quote(video.string()));
    EXPECT_EQ(mp4.code, 3);
    EXPECT_THAT(mp4.err,
                HasSubstr("vuruz play: cannot write '" + video.string() + "': Not a directory\n"));
    // Nothing from the video library before or after ours.
    EXPECT_THAT(mp4.err, Not(HasSubstr("OpenCV")));
    EXPECT_EQ(Count(mp4.err, "\n"), 2) << mp4.err;  // the run's first line, then ours
}

// A video that passes the try before the run and fails as it is written (a
// full disk) is the run's failure: exit 3, the writer's reason, not a file
// problem of the content.
TEST_F(PlayerTest, AVideoThatFailsAsItIsWrittenEndsTheRunWithThree) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const fs::path full = tmp / "full.mp4";
    // Opening /dev/full works but every write to it fails for lack of space, which puts the
    // failure after the try. The link gives the device a name ending in .mp4; without it the name
    // would be refused first, with 2.
    fs::create_symlink("/dev/full", full);
    const Outcome r = Vuruz("play " + Quote(Example()) + " --seconds 0.2 --size 64x64 --out " +
                            Quote(full.string()));
    if (WithoutGl(r)) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.code, 3);
    // Here the path comes before "cannot write", while the refusal ahead of a run puts it after,
    // in quotes. Matching this order shows that the failure came from the writing and not from the
    // earlier try.
    EXPECT_THAT(r.err, HasSubstr("vuruz play: " + full.string() + ": cannot write"));
    EXPECT_THAT(r.err, HasSubstr("(No space left on device)"));
}

// The session file itself is valid JSON with a relative camera path, so the fault is in the file
// it points to. No GL skip is made: the refusal has to come whether or not the machine can draw.
TEST_F(PlayerTest, ACameraFileThatIsNoVideoIsRefusedInOurWordsOnly) {
    Write(tmp / "cam.mp4", "not a video");
    Write(tmp / "session.json", R"({"camera": "cam.mp4", "entries": []})");
    const Outcome r =
        Vuruz("play " + Quote(Example()) + " --session " + Quote((tmp / "session.json").string()));
    EXPECT_EQ(r.code, 1);
    // rfind from position 0 can match only at the very start, so this is a "starts with" test. The
    // session that names the camera file leads the message, and the camera file is mentioned after
    // it.
    EXPECT_EQ(r.err.rfind((tmp / "session.json").string() + ": ", 0), 0u) << r.err;
    EXPECT_THAT(r.err, HasSubstr("cam.mp4"));
    // A single line break leaves no room for messages that a video library might print by itself.
    EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
}

// A scenes index is checked as an index: its entries (missing, escaping,
// the start scene), and every scene it lists, as a scene.
TEST_F(PlayerTest, TheScenesIndexIsCheckedAsAnIndex) {
    const fs::path root = tmp / "content";
    const std::string index =
        "{\"start\": \"Nobody\", \"scenes\": {\n"
        "  \"Main\": \"main.json\",\n"
        "  \"Gone\": \"gone.json\",\n"
        "  \"Out\": \"../outside.json\",\n"
        "  \"Tpl\": \"t.json\"}}";
    Write(root / "scenes.json", index);
    Write(root / "main.json", R"({"nodes": [{"name": "A"}]})");
    Write(root / "t.json", R"({"root": {"name": "T"}})");
    Write(tmp / "outside.json", R"({"nodes": []})");  // exists, and is still refused
    const std::string shown = root.string() + "/scenes.json:";
    // The places are worked out from the index text, each search starting at the opening quote of
    // the value so that it can't hit the key: "gone.json is found, not "Gone". The last place is
    // written out: in t.json the brace is column 1 and the quote of "root" column 2.
    const std::vector<std::string> expected = {
        shown + PlaceOf(index, "\"Nobody") + ": the start scene 'Nobody' is not in \"scenes\"",
        shown + PlaceOf(index, "\"gone.json") + ": scene 'Gone': no such file 'gone.json'",
        shown + PlaceOf(index, "\"../outside") + ": path '../outside.json' leaves the content root",
        root.string() + "/t.json:1:2: \"root\" makes a template file: a scene file has \"nodes\"",
    };
    // The root folder and the index file inside it have to lead to the same report.
    for (const std::string& arg : {root.string(), (root / "scenes.json").string()}) {
        SCOPED_TRACE(arg);
        const Outcome r = Vuruz("check " + Quote(arg));
        EXPECT_EQ(r.code, 1);
        for (const std::string& line : expected) EXPECT_THAT(r.out, HasSubstr(line + "\n"));
        EXPECT_THAT(r.out, Not(HasSubstr("main.json")));  // listed, checked, fine
        EXPECT_THAT(r.out, Not(HasSubstr("in a scene file")));
        // The three files are the index, main.json and t.json. gone.json doesn't exist, and
        // outside.json is refused by its path and so is not counted as checked. Of the five
        // problems, four are spelled out above. The problems go to stdout and this summary to
        // stderr.
        EXPECT_THAT(r.err, HasSubstr("5 problems in 3 files checked"));
    }
    // Playing from that root is refused as content, whichever way the scene is named.
    const fs::path frames = tmp / "frames";
    // main.json has no fault of its own, yet naming it directly is refused too, because the index
    // of its root is faulty.
    for (const std::string& arg : {root.string(), (root / "main.json").string()}) {
        SCOPED_TRACE(arg);
        const Outcome r = Vuruz("play " + Quote(arg) + " --frames " + Quote(frames.string()));
        EXPECT_EQ(r.code, 1) << r.err;
        // Only the first three lines, those about the index, are required from play; the
        // template's line is required from check alone.
        for (size_t i = 0; i < 3; ++i) EXPECT_THAT(r.err, HasSubstr(expected[i] + "\n"));
        EXPECT_FALSE(fs::exists(frames));
    }
}

TEST_F(PlayerTest, AnUnknownClassIsReportedOnceWithTheNearestName) {
    const fs::path root = tmp / "content";
    // The misspelt class appears twice, in the event's target and as a component, and that
    // component also has a misspelt field. One report is expected for all of it: neither the
    // reference nor the field of an unknown class adds a line.
    const std::string scene = R"({"nodes": [
  {"name": "Target", "components": [
    {"class": "ImageTarget", "fields": {"targetName": "t",
      "onTargetFound": [{"target": {"component": "Target", "class": "TargetReveel"}, "handler": "Show"}]}},
    {"class": "TargetReveel", "fields": {"targetNaem": "t"}}]}]})";
    Write(root / "scene.json", scene);
    const Outcome r = Vuruz("check " + Quote((root / "scene.json").string()));
    EXPECT_EQ(r.code, 1);
    // The search text runs on into "fields", which follows the name only where the component is
    // declared, so the place is that one and not the earlier mention in onTargetFound. Comparing
    // all of stdout rules out any further line.
    EXPECT_EQ(r.out,
              root.string() + "/scene.json:" + PlaceOf(scene, "\"TargetReveel\", \"fields") +
                  ": unknown component class 'TargetReveel' (did you mean 'TargetReveal'?)\n");
    EXPECT_THAT(r.err, HasSubstr("1 problem in 1 file checked"));
}

// Content whose camera shows its picture through one shader, as an image
// pass (a full-screen pass).
class ShaderTest : public PlayerTest {
  protected:
    static constexpr const char* SYNTAX_ERROR =
        "#pass Wave\n#fragment\nin vec2 uv;\nout vec4 fragColor;\n"
        "void main() {\n    fragColor = vec4(uv, 0.0 1.0);\n}\n";
    // Compiles as a mesh pass, but a full-screen pass has no worldNormal to give it.
    static constexpr const char* MESH_ONLY =
        "in vec3 worldNormal;\nout vec4 fragColor;\n"
        "void main() { fragColor = vec4(worldNormal * 0.5 + 0.5, 1.0); }\n";

    // Set by SceneThrough; a test has to call that before it builds an expected path from root.
    fs::path root;
    // Writes the shader `name`.glsl, its material and the scene; returns the scene.
    fs::path SceneThrough(const std::string& name, const char* source) {
        root = tmp / "content";
        Write(root / (name + ".glsl"), source);
        Write(root / (name + ".material.json"), "{\"shader\": \"" + name + ".glsl\"}");
        // The scene names the material and the material names the shader, so a fault in the shader
        // is reached only by following both. No index is written, so the scene is passed by its
        // own path.
        Write(root / "scene.json",
              R"({"nodes": [{"name": "Eye", "components": [{"class": "Camera"},
                  {"class": "PostFxNoise", "fields": {"material": {"asset": ")" +
                  name + R"(.material.json"}}}]}]})");
        return root / "scene.json";
    }
};

TEST_F(ShaderTest, AShaderThatDoesNotCompileIsAContentProblem) {
    const fs::path scene = SceneThrough("wave", SYNTAX_ERROR);
    const Outcome check = Vuruz("check " + Quote(scene.string()));
    // Compiling needs a GL device even for check, which draws no frames, so a machine without one
    // skips here before any result is judged.
    if (check.err.find("no GL device") != std::string::npos) GTEST_SKIP() << check.err;
    EXPECT_EQ(check.code, 1);
    const std::string problem =
        root.string() + "/wave.glsl:6:27: pass 0 'Wave' (fragment shader) does not compile: ";
    // Only the start of the line and the words "syntax error" are pinned; the rest of the
    // compiler's text is left open.
    EXPECT_THAT(check.out, HasSubstr(problem));
    EXPECT_THAT(check.out, HasSubstr("syntax error"));

    const fs::path frames = tmp / "frames";
    const Outcome play =
        Vuruz("play " + Quote(scene.string()) + " --frames " + Quote(frames.string()));
    EXPECT_EQ(play.code, 1) << play.err;
    // The text that check puts on stdout has to appear in play's stderr exactly once, and play
    // must stop before it makes the frames folder.
    EXPECT_EQ(Count(play.err, problem), 1) << play.err;
    EXPECT_FALSE(fs::exists(frames));
}

// The fault shows only at linking, so the run starts, draws to its end and still exits with 1. A
// caller can't take finished frames as a sign of success.
TEST_F(ShaderTest, AShaderThatFailsWhileRunningIsLoggedOnceAndEndsWithOne) {
    const fs::path scene = SceneThrough("normals", MESH_ONLY);
    const fs::path frames = tmp / "frames";
    const Outcome play = Vuruz("play " + Quote(scene.string()) +
                               " --seconds 0.5 --size 64x64 --frames " + Quote(frames.string()));
    if (WithoutGl(play)) GTEST_SKIP() << play.err;
    EXPECT_EQ(play.code, 1) << play.err;
    // The pass is needed in each of the 15 frames (0.5 s at 30 a second), so a count of one shows
    // that the failure is remembered and not logged again every frame.
    EXPECT_EQ(Count(play.err, "shader 'normals.glsl' pass 0 does not link"), 1) << play.err;
    EXPECT_THAT(play.err, HasSubstr("15 frames, 0.50 s of content"));
    EXPECT_THAT(play.err, HasSubstr("1 shader program could not be built (logged above)"));
}

}  // namespace

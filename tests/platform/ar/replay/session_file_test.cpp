/*
 * Feeds session text, written as JSON, to the parser and checks either the exact wording of the
 * refusal or the values read. The refusal tests go through one helper that parses, validates
 * against a list of known target names and turns the outcome into a string, so each case is a text
 * paired with its message. The tests of good text and of loading from disk call the parser and the
 * loader directly, to look at the fields of the session or of the error. The tests share no state,
 * so they can run in any order.
 */
#include "platform/ar/replay/session_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/math/math.h"

namespace vztest {

using engine::ar::ParseSession;
using engine::ar::Session;
using engine::ar::SessionEntryKind;
using engine::ar::SessionError;
using engine::ar::TrackingStatus;

namespace {
// Gives the refusal as text, whichever of the two steps raised it: parsing comes first, so a
// session with faults for both reports the parser's. An error of another type is not caught here
// and fails the test that called.
std::string MessageOf(const std::string& text, const std::vector<std::string>& known = {"poster"}) {
    try {
        // No file of this name is read: the text is passed in directly, and the name only has to
        // come back at the front of the message.
        Session s = ParseSession(text, "walk.json");
        engine::ar::Validate(s, known);
    } catch (const SessionError& e) {
        return e.what();
    }
    // Reached only when neither step threw. A refusal in these tests starts with "walk.json:", so
    // the two outcomes cannot be confused.
    return "(accepted)";
}

std::string Entries(const std::string& entries) {
    return "{\"entries\": [" + entries + "]}";
}
}  // namespace

// Each text carries one fault, so the message shows which check caught it. The whole message is
// compared, place and list of allowed values included: adding a field, a kind or a status to the
// format changes the strings expected here.
TEST(SessionFile, BadFilesAreRefusedWithFileEntryAndReason) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // A complete, valid entry to put before a faulty one. The fault then sits at index 1, which
    // shows that the place names the entry at fault and not simply the first.
    const std::string posed =
        R"({"time": 0, "kind": "target", "target": "poster", "status": "tracked",
        "pose": {"position": [0, 0, 1]}})";
    const std::vector<Case> cases{
        {"syntax", "{\"entries\": [\n  {\"time\": 0,, \"kind\": \"pause\"}\n]}",
         "walk.json: line 2, column 14: syntax error: syntax error while parsing object key - "
         "unexpected ','; "
         "expected string literal"},
        {"not an object", "[1, 2]",
         "walk.json: header (/): a session must be a JSON object, not [1,2]"},
        {"no entries", "{\"duration\": 3}",
         "walk.json: header (/entries): the session has no entries (an array, may be empty)"},
        {"unknown header field", "{\"entries\": [], \"screeen\": [1, 2]}",
         "walk.json: header (/screeen): unknown field 'screeen' (expected format, camera, screen, "
         "duration, intrinsics, entries)"},
        {"bad screen", "{\"entries\": [], \"screen\": [1080]}",
         "walk.json: header (/screen): expected [width, height] in whole pixels, not [1080]"},
        {"unknown kind", Entries(R"({"time": 0, "kind": "jump"})"),
         "walk.json: entry 0 (/entries/0/kind): unknown entry kind \"jump\" (expected one of "
         "target, "
         "deviceTracker, arStarted, pause, resume, tap, key)"},
        {"no time", Entries(R"({"kind": "pause"})"),
         "walk.json: entry 0 (/entries/0/time): the entry has no time"},
        {"negative time", Entries(R"({"time": -1, "kind": "pause"})"),
         "walk.json: entry 0 (/entries/0/time): expected seconds (a number from 0 to 86400), not "
         "-1"},
        {"time backwards",
         Entries(R"({"time": 2, "kind": "pause"}, {"time": 1.5, "kind": "resume"})"),
         "walk.json: entry 1 (/entries/1/time): time goes backwards: 1.5 comes after 2 (entries "
         "are in time "
         "order)"},
        {"unknown status",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "trakced"})"),
         "walk.json: entry 0 (/entries/0/status): unknown status \"trakced\" (expected one of "
         "no_pose, limited, "
         "detected, tracked, extended_tracked)"},
        {"status as a number",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": 3})"),
         "walk.json: entry 0 (/entries/0/status): unknown status 3 (expected one of no_pose, "
         "limited, detected, "
         "tracked, extended_tracked)"},
        {"unknown target",
         Entries(R"({"time": 0, "kind": "target", "target": "postr", "status": "no_pose"})"),
         "walk.json: entry 0 (/entries/0/target): unknown target 'postr' (the scene declares "
         "poster)"},
        {"missing pose",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "detected"})"),
         "walk.json: entry 0 (/entries/0/pose): status 'detected' needs a pose: no earlier entry "
         "gave target "
         "'poster' one"},
        {"pose on limited",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "limited",
                     "pose": {"position": [0, 0, 1]}})"),
         "walk.json: entry 0 (/entries/0/pose): status 'limited' carries no pose"},
        {"pose without position",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "tracked",
                     "pose": {"rotation": [0, 0, 0]}})"),
         "walk.json: entry 0 (/entries/0/pose/position): the pose has no position"},
        {"short position",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "tracked",
                     "pose": {"position": [0, 1]}})"),
         "walk.json: entry 0 (/entries/0/pose/position): expected a position as [x, y, z] numbers, "
         "not [0,1]"},
        {"rotation of text",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "tracked",
                     "pose": {"position": [0, 0, 1], "rotation": ["a", 0, 0]}})"),
         "walk.json: entry 0 (/entries/0/pose/rotation): expected Euler angles in degrees as [x, "
         "y, z] numbers, "
         "not [\"a\",0,0]"},
        {"zero quaternion",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "tracked",
                     "pose": {"position": [0, 0, 1], "quaternion": [0, 0, 0, 0]}})"),
         "walk.json: entry 0 (/entries/0/pose/quaternion): a quaternion of length 0 is not a "
         "rotation"},
        {"two rotations",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "tracked",
                     "pose": {"position": [0, 0, 1], "rotation": [0, 0, 0], "quaternion": [0, 0, 0, 1]}})"),
         "walk.json: entry 0 (/entries/0/pose): give the rotation either as Euler degrees "
         "(rotation) or as a "
         "quaternion, not both"},
        {"misspelt field", Entries(posed + R"(, {"time": 1, "kind": "tap", "postion": [1, 2]})"),
         "walk.json: entry 1 (/entries/1/postion): unknown field 'postion' for a tap entry "
         "(expected time, kind, "
         "position)"},
        {"device tracker without flag", Entries(R"({"time": 0, "kind": "deviceTracker"})"),
         "walk.json: entry 0 (/entries/0/available): a deviceTracker entry needs \"available\": "
         "true or false"},
        {"key without name", Entries(R"({"time": 0, "kind": "key", "key": ""})"),
         "walk.json: entry 0 (/entries/0/key): a key entry needs the key's name (\"space\", \"n\", "
         "...)"},
    };
    // A mismatch does not stop the loop, so one run reports every case that fails, each under its
    // own label.
    for (const Case& c : cases) EXPECT_EQ(MessageOf(c.text), c.message) << c.what;
}

// Values a hand-made or damaged file may hold that once escaped the checks:
// numbers past a double, times too long to count frames in, keys written
// twice (the parser would keep the last silently).
TEST(SessionFile, HostileValuesAreRefusedWithTheirPlaceAndTheLimit) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // Each number passes one limit: 1e400 is beyond a double (about 1.8e308), 1e39 fits a double
    // but not a float (about 3.4e38), 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, and
    // 31536000 seconds is 365 days against a limit of one. Range refusals print the parsed value,
    // so 1e12 comes back as 1000000000000.0, while a number no double can hold is quoted as
    // written. For a repeated key the column is that of the second key's opening quote.
    const std::vector<Case> cases{
        {"duration past a double", "{\"entries\": [],\n \"duration\": 1e400}",
         "walk.json: line 2, column 14: the number 1e400 is beyond the range of a double"},
        {"time past a double", Entries("{\"time\": -1e400, \"kind\": \"pause\"}"),
         "walk.json: line 1, column 23: the number -1e400 is beyond the range of a double"},
        {"duration of a year", "{\"entries\": [], \"duration\": 31536000}",
         "walk.json: header (/duration): expected seconds (a number from 0 to 86400), not "
         "31536000"},
        {"duration of 1e12", "{\"entries\": [], \"duration\": 1e12}",
         "walk.json: header (/duration): expected seconds (a number from 0 to 86400), not "
         "1000000000000.0"},
        {"negative duration", "{\"entries\": [], \"duration\": -1}",
         "walk.json: header (/duration): expected seconds (a number from 0 to 86400), not -1"},
        {"time past a day", Entries(R"({"time": 86400.5, "kind": "pause"})"),
         "walk.json: entry 0 (/entries/0/time): expected seconds (a number from 0 to 86400), not "
         "86400.5"},
        {"header key twice", "{\"entries\": [],\n \"duration\": 1, \"duration\": 2}",
         "walk.json: line 2, column 17: the key 'duration' is written twice in this object"},
        {"entry key twice", Entries(R"({"time": 0, "kind": "pause", "kind": "resume"})"),
         "walk.json: line 1, column 43: the key 'kind' is written twice in this object"},
        {"position past a float",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "tracked",
                     "pose": {"position": [0, 1e39, 1]}})"),
         "walk.json: entry 0 (/entries/0/pose/position): expected a position as [x, y, z] numbers, "
         "not [0,1e+39,1]"},
        {"screen past an int", "{\"entries\": [], \"screen\": [4294967297, 1920]}",
         "walk.json: header (/screen): expected [width, height] in whole pixels, not "
         "[4294967297,1920]"},
        {"unknown pose field",
         Entries(R"({"time": 0, "kind": "target", "target": "poster", "status": "tracked",
                     "pose": {"position": [0, 0, 1], "scale": [1, 1, 1]}})"),
         "walk.json: entry 0 (/entries/0/pose/scale): unknown pose field 'scale' (expected "
         "position, "
         "rotation or quaternion)"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf(c.text), c.message) << c.what;
}

TEST(SessionFile, ASessionPastTheEntryLimitIsRefusedBeforeItsEntriesAreRead) {
    // Entries that are not even objects: the count is refused first.
    std::string text = "{\"entries\": [0";
    // One entry is already in the text, so a million more make 1000001, the smallest count over
    // the limit.
    for (size_t i = 0; i < 1000000; ++i) text += ",0";
    text += "]}";
    EXPECT_EQ(MessageOf(text),
              "walk.json: header (/entries): the session has 1000001 entries: a session holds at "
              "most 1000000");
}

TEST(SessionFile, UnknownTargetsAreNamedAgainstWhatTheSceneDeclares) {
    // The status no_pose needs no pose, so the target's name is the only thing that can be
    // refused. Both entries are at time 0, which is allowed: time may stand still but not go back.
    const std::string text = Entries(
        R"({"time": 0, "kind": "pause"}, {"time": 0, "kind": "target", "target": "b", "status": "no_pose"})");
    // The braces pass an empty list, not the default with "poster" in it. With no names to list,
    // the message has a wording of its own.
    EXPECT_EQ(MessageOf(text, {}),
              "walk.json: entry 1 (/entries/1/target): unknown target 'b' (the scene declares no "
              "image targets)");
    EXPECT_EQ(
        MessageOf(text, {"a", "c"}),
        "walk.json: entry 1 (/entries/1/target): unknown target 'b' (the scene declares a, c)");
    // The same text passes once "b" is declared, so the refusals above came from the name alone.
    EXPECT_EQ(MessageOf(text, {"a", "b"}), "(accepted)");
}

TEST(SessionFile, AGoodFileGivesItsEntriesInOrder) {
    // Covers each entry kind, two pairs of entries at equal times, and both ways to write a
    // rotation. The quaternion [0, 0, 2, 0] has length 2; scaled to length 1 it is z = 1, w = 0, a
    // half turn about z.
    const std::string text = R"({
        "format": "vuruz-session", "camera": "walk.mp4", "screen": [1080, 1920], "duration": 9.5,
        "entries": [
            {"time": 0, "kind": "arStarted"},
            {"time": 0.5, "kind": "target", "target": "poster", "status": "tracked",
             "pose": {"position": [1, 2, 3], "rotation": [10, 20, 30]}},
            {"time": 0.5, "kind": "target", "target": "poster", "status": "extended_tracked"},
            {"time": 1, "kind": "target", "target": "poster", "status": "tracked",
             "pose": {"position": [0, 0, 0], "quaternion": [0, 0, 2, 0]}},
            {"time": 2, "kind": "deviceTracker", "available": true, "active": false},
            {"time": 3, "kind": "tap", "position": [540, 960]},
            {"time": 3, "kind": "tap"},
            {"time": 4, "kind": "key", "key": "n"},
            {"time": 5, "kind": "pause"},
            {"time": 6, "kind": "resume"}
        ]})";
    Session s = ParseSession(text, "examples/slope/sessions/walk.json");
    EXPECT_EQ(s.camera, "walk.mp4");
    // The camera name is taken relative to the session's own folder, while the field above keeps
    // it as written.
    EXPECT_EQ(s.cameraPath, "examples/slope/sessions/walk.mp4");
    EXPECT_EQ(s.screen, glm::ivec2(1080, 1920));
    // The header's duration sets the end, although the last entry is at 6 seconds.
    EXPECT_DOUBLE_EQ(s.EndTime(), 9.5);
    // Stops the test on a wrong count, because the lines below index entries up to 9.
    ASSERT_EQ(s.entries.size(), 10u);

    const auto& tracked = s.entries[1];
    EXPECT_EQ(tracked.kind, SessionEntryKind::Target);
    EXPECT_EQ(tracked.status, TrackingStatus::Tracked);
    // Must hold before the pose is dereferenced below.
    ASSERT_TRUE(tracked.pose);
    EXPECT_EQ(tracked.pose->position, glm::vec3(1, 2, 3));
    // Compared as rotations and not number by number, since a quaternion and its negative describe
    // the same turn.
    EXPECT_TRUE(
        engine::math::SameRotation(tracked.pose->rotation, engine::math::Euler(10, 20, 30)));
    // The status extended_tracked needs a pose, but entry 1 already gave this target one. The
    // parser accepts the entry and leaves its pose empty instead of copying the earlier one in.
    EXPECT_FALSE(s.entries[2].pose) << "keeps the last pose";
    // Quaternions are written x, y, z, w and normalised.
    EXPECT_TRUE(engine::math::SameRotation(s.entries[3].pose->rotation,
                                           engine::math::AngleAxis(180, {0, 0, 1})));
    EXPECT_EQ(s.entries[4].active, false);
    EXPECT_EQ(s.entries[5].position, glm::vec2(540, 960));
    // A tap may leave out its position, and that stays distinct from a tap at (0, 0).
    EXPECT_FALSE(s.entries[6].position);
    EXPECT_EQ(s.entries[7].key, "n");
    EXPECT_EQ(s.entries[9].kind, SessionEntryKind::Resume);
}

TEST(SessionFile, LoadingReadsTheFileAndNamesItInErrors) {
    const auto dir = std::filesystem::temp_directory_path() / "vuruz_session_file_test";
    std::filesystem::create_directories(dir);
    const auto path = (dir / "broken.json").string();
    { std::ofstream(path) << "{\"entries\": [\n"; }
    // The stream above is a temporary, so the file is written and closed before it is loaded here.
    try {
        engine::ar::LoadSession(path);
        // Records the failure without leaving the test, so the second load and the removal of the
        // folder still run.
        ADD_FAILURE() << "accepted a broken file";
    } catch (const SessionError& e) {
        EXPECT_EQ(e.problem().file, path);
        EXPECT_EQ(e.problem().place, "line 2, column 1");
    }
    try {
        engine::ar::LoadSession((dir / "absent.json").string());
        ADD_FAILURE() << "accepted a missing file";
    } catch (const SessionError& e) {
        EXPECT_EQ(e.problem().reason, "no such file");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace vztest

/*
 * Checks the text form of a session from both sides: formatting and parsing again must give back
 * equal fields, and the formatted text must match an expected string character by character.
 * EveryKind supplies the round trip and the failed write; its 1/3 s time and its rotation are
 * compared with a tolerance, since the writer rounds. The layout test uses longer numbers, so its
 * expected string shows that rounding.
 */
#include "platform/ar/replay/session_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ar/replay/session_file.h"

namespace vztest {

using engine::ar::FormatSession;
using engine::ar::ParseSession;
using engine::ar::Session;
using engine::ar::SessionEntry;
using engine::ar::SessionEntryKind;
using engine::ar::TrackingStatus;

namespace {

SessionEntry At(double time, SessionEntryKind kind) {
    SessionEntry e;
    e.time = time;
    e.kind = kind;
    return e;
}

// A session with an entry of every kind, fields filled in at the places the
// file keeps.
Session EveryKind() {
    Session s;
    s.camera = "walk.mp4";
    s.screen = glm::ivec2(540, 960);
    s.duration = 12.5;
    // Focal lengths, principal point and vertical field of view. The round trip compares the first
    // two.
    s.intrinsics = engine::ar::CameraIntrinsics{{800, 810}, {270, 480}, 60};
    s.entries.push_back(At(0, SessionEntryKind::ArStarted));
    // 1/3 is written as 0.333333, about 3.3e-7 off, which is inside the 1e-6 the round trip allows
    // for times.
    SessionEntry found = At(1.0 / 3, SessionEntryKind::Target);
    found.target = "slope01";
    found.status = TrackingStatus::Detected;
    // These coordinates are exact both in four decimals and in binary, so the round trip can
    // compare them with EXPECT_EQ.
    found.pose =
        engine::ar::Pose{{0.125f, -0.5f, 1.75f}, glm::normalize(glm::quat(0.8f, 0.6f, 0, 0))};
    s.entries.push_back(found);
    SessionEntry lost = At(2, SessionEntryKind::Target);
    lost.target = "slope01";
    lost.status = TrackingStatus::NoPose;
    s.entries.push_back(lost);
    SessionEntry trackerOff = At(2.5, SessionEntryKind::DeviceTracker);
    trackerOff.active = false;
    s.entries.push_back(trackerOff);
    SessionEntry trackerOn = At(2.6, SessionEntryKind::DeviceTracker);
    trackerOn.active = true;
    s.entries.push_back(trackerOn);
    SessionEntry noTracker = At(2.75, SessionEntryKind::DeviceTracker);
    noTracker.available = false;  // and no word on whether it runs
    s.entries.push_back(noTracker);
    s.entries.push_back(At(3, SessionEntryKind::Pause));
    s.entries.push_back(At(4, SessionEntryKind::Resume));
    SessionEntry tap = At(5, SessionEntryKind::Tap);
    // 480.25 is exact as a float, so a writer that cut the fraction would fail the equality on
    // `position`.
    tap.position = glm::vec2(270, 480.25f);
    s.entries.push_back(tap);
    s.entries.push_back(At(5.5, SessionEntryKind::Tap));  // a tap with no place
    SessionEntry key = At(6, SessionEntryKind::Key);
    key.key = "n";
    s.entries.push_back(key);
    return s;
}

}  // namespace

TEST(SessionWriter, WhatIsWrittenReadsBackAsTheSameSession) {
    const Session written = EveryKind();
    const Session read = ParseSession(FormatSession(written), "walk.json");
    EXPECT_EQ(read.camera, written.camera);
    EXPECT_EQ(read.screen, written.screen);
    EXPECT_EQ(read.duration, written.duration);
    ASSERT_TRUE(read.intrinsics);
    EXPECT_EQ(read.intrinsics->focal, written.intrinsics->focal);
    EXPECT_EQ(read.intrinsics->principal, written.intrinsics->principal);
    // The loop indexes both lists with one counter, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(read.entries.size(), written.entries.size());
    for (size_t i = 0; i < read.entries.size(); ++i) {
        const SessionEntry &r = read.entries[i], &w = written.entries[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_NEAR(r.time, w.time, 1e-6);
        EXPECT_EQ(r.kind, w.kind);
        EXPECT_EQ(r.target, w.target);
        EXPECT_EQ(r.status, w.status);
        // Both or neither: the block below reads w.pose on the strength of r.pose alone.
        ASSERT_EQ(r.pose.has_value(), w.pose.has_value());
        if (r.pose) {
            EXPECT_EQ(r.pose->position, w.pose->position);
            // The dot product of two equal unit quaternions is 1; comparing components exactly
            // would be too strict after rounding to five decimals.
            EXPECT_NEAR(glm::dot(r.pose->rotation, w.pose->rotation), 1.0f, 1e-6f);
        }
        EXPECT_EQ(r.available, w.available);
        EXPECT_EQ(r.active, w.active);
        EXPECT_EQ(r.position, w.position);
        EXPECT_EQ(r.key, w.key);
    }
    // A field of view alone is written as one.
    Session fov;
    fov.intrinsics = engine::ar::CameraIntrinsics{};
    fov.intrinsics->verticalFov = 45;
    const Session fovRead = ParseSession(FormatSession(fov), "fov.json");
    ASSERT_TRUE(fovRead.intrinsics);
    EXPECT_FALSE(fovRead.intrinsics->hasFocal());
    EXPECT_EQ(fovRead.intrinsics->verticalFov, 45);
}

// The layout the checked-in recordings have: their regenerated files stay
// byte for byte the same.
TEST(SessionWriter, WritesOneEntryALineToTheRecordingsPlaces) {
    Session s;
    s.camera = "walk.mp4";
    s.screen = glm::ivec2(540, 960);
    s.duration = 45.8333333333;
    // Times keep up to six decimals and at least one: 13.0333333333 becomes 13.033333, 1.3 stays
    // 1.3 and 0 becomes 0.0.
    SessionEntry found = At(13.0333333333, SessionEntryKind::Target);
    found.target = "slope01";
    found.status = TrackingStatus::Tracked;
    // Positions round to four decimals, 0.529749 to 0.5297, and rotations to five. glm::quat takes
    // w first while the file puts it last, so 0.99109 moves to the end of the array.
    found.pose = engine::ar::Pose{{-0.00821f, 0.529749f, 1.85591f},
                                  glm::quat(0.99109f, -0.130334f, 0.024614f, -0.011791f)};
    SessionEntry tap = At(1.3, SessionEntryKind::Tap);
    tap.position = glm::vec2(270, 480);
    SessionEntry tracker = At(20, SessionEntryKind::DeviceTracker);
    tracker.active = true;
    s.entries = {At(0, SessionEntryKind::ArStarted), tap, found, tracker};
    EXPECT_EQ(FormatSession(s),
              "{\n"
              "  \"format\": \"vuruz-session\",\n"
              "  \"camera\": \"walk.mp4\",\n"
              "  \"screen\": [540, 960],\n"
              "  \"duration\": 45.833333,\n"
              "  \"entries\": [\n"
              "    {\"time\":0.0,\"kind\":\"arStarted\"},\n"
              "    {\"time\":1.3,\"kind\":\"tap\",\"position\":[270,480]},\n"
              "    {\"time\":13.033333,\"kind\":\"target\",\"target\":\"slope01\",\"status\":"
              "\"tracked\",\"pose\":{\"position\":[-0.0082,0.5297,1.8559],\"quaternion\":[-0."
              "13033,0.02461,-0.01179,0.99109]}},\n"
              "    {\"time\":20.0,\"kind\":\"deviceTracker\",\"available\":true,\"active\":true}\n"
              "  ]\n"
              "}\n");
    // Camera, screen and duration are left out when unset, while the format name and an empty
    // entries list are still written.
    EXPECT_EQ(FormatSession(Session{}),
              "{\n  \"format\": \"vuruz-session\",\n  \"entries\": [\n  ]\n}\n");
}

TEST(SessionWriter, AFileThatCannotBeWrittenIsNamedWithTheReason) {
    // The folder is not created here, so opening the file fails with the system's text for a
    // missing path.
    const std::string path =
        (std::filesystem::temp_directory_path() / "vuz-no-such-folder" / "walk.json").string();
    std::string error;
    EXPECT_FALSE(engine::ar::WriteSession(EveryKind(), path, error));
    EXPECT_EQ(error, "cannot write '" + path + "': No such file or directory");
}

}  // namespace vztest

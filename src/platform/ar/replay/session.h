#pragma once
// A recorded AR session: timed entries (target statuses with poses, device
// tracker availability, AR start, pause and resume, taps and keys) and optional
// header facts. The file format is described in docs/session-format.md.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/ar/camera_intrinsics.h"
#include "platform/ar/tracking_status.h"

namespace engine::ar {

enum class SessionEntryKind { Target, DeviceTracker, ArStarted, Pause, Resume, Tap, Key };

struct SessionEntry {
    double time = 0;  // seconds since the replay began
    SessionEntryKind kind = SessionEntryKind::Target;
    std::string pointer;  // JSON pointer of the entry, for messages ("/entries/3")
    // Target
    std::string target;
    TrackingStatus status = TrackingStatus::NoPose;
    std::optional<Pose> pose;
    // DeviceTracker
    bool available = true;
    std::optional<bool> active;
    // Tap: screen position in pixels, when the recording has one
    std::optional<glm::vec2> position;
    // Key
    std::string key;
};

struct Session {
    std::string file;        // the file it came from, for messages
    std::string camera;      // camera video or still picture, as the file writes it
    std::string cameraPath;  // the same, resolved against the file's folder
    std::optional<glm::ivec2> screen;
    std::optional<double> duration;
    // The camera's intrinsics, when the recording knows them.
    std::optional<CameraIntrinsics> intrinsics;
    std::vector<SessionEntry> entries;

    // The end of the recording: its duration, else the last entry's time.
    double EndTime() const;
};

}  // namespace engine::ar

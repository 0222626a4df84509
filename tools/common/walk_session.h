#pragma once
// What the walk tools share around their frame loop: the options naming the
// outputs, the frame count of a course, and the session of the walk (entries
// of frame i timed i / fps, the frame whose clock reaches that time in a
// replay, the one showing video frame i) with the walk's story, written and
// summed up once the video is closed.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <map>
#include <string>

#include "common/tracking_model.h"
#include "common/walk_recorder.h"
#include "platform/ar/replay/session.h"

namespace slopetools {

struct WalkOutputs {
    std::string video = "session/walk.mp4", session = "session/walk.json";
    int width = 540, height = 960;
};
// --video, --session, --width and --height, after the tool's own options.
void AddWalkOutputOptions(CLI::App& app, WalkOutputs& outputs);

// The frames of a course `duration` seconds long at `fps`, its end included.
int FrameCount(double duration, int fps);

class WalkSession {
  public:
    // Starts with the AR session's start at 0.
    WalkSession();
    void Add(engine::ar::SessionEntry entry);
    // The report as a target entry; the story tells each change of the
    // target's status, but not a find settling (detected, then tracked).
    void AddReport(double time, const TrackingReport& report);
    WalkStory& story() { return _story; }

    // Writes the session (the video's file name as its camera, the screen,
    // `frames` frames at `fps`) and prints where both files went and the
    // story. The session's folder is made; throws std::runtime_error naming
    // the file when it cannot be written.
    void Finish(const std::filesystem::path& video, const std::filesystem::path& session,
                glm::ivec2 screen, int frames, int fps);

  private:
    engine::ar::Session _session;
    WalkStory _story;
    std::map<std::string, engine::ar::TrackingStatus> _lastStatus;
};

}  // namespace slopetools

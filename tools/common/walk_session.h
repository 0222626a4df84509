#pragma once
// What the walk tools share: the options naming the outputs, the frame loop
// over a camera path, and the session of the walk (entries of frame i timed
// i / fps, the frame whose clock reaches that time in a replay, the one
// showing video frame i) with the walk's story, written and summed up once
// the video is closed.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/camera_path.h"
#include "common/tracking_model.h"
#include "common/walk_recorder.h"
#include "platform/ar/replay/session.h"

namespace slopetools {

struct WalkOutputs {
    std::string video = "session/walk.mp4", session = "session/walk.json";
    int width = 540, height = 960;
    int fps = 30;  // every walk's rate, not an option

    // The video to record: its file inside the content root `root`.
    VideoSettings Video(const std::filesystem::path& root) const;
};
// --video, --session, --width and --height, after the tool's own options.
void AddWalkOutputOptions(CLI::App& app, WalkOutputs& outputs);

class WalkSession {
  public:
    // Starts with the AR session's start at 0.
    WalkSession();
    void Add(engine::ar::SessionEntry entry);
    // The report as a target entry; the story tells each change of the
    // target's status, but not a find settling (detected, then tracked).
    void AddReport(double time, const TrackingReport& report);
    WalkStory& story() { return _story; }

    // Walks `path` frame by frame at the video's rate, its end included: each
    // frame puts the camera on the pose and writes the picture, then
    // `reports(t, pose)` adds what the SDK and the screen report in it. The
    // video is closed at the end.
    void Record(WalkRecorder& recorder, const CameraPath& path,
                const std::function<void(double, const CameraPose&)>& reports);
    // Writes the session of the recorded video (its file name as the camera,
    // its size as the screen) and prints where both files went and the story.
    // The session's folder is made; throws std::runtime_error naming the file
    // when it cannot be written.
    void Finish(const std::filesystem::path& session);

  private:
    VideoSettings _video;
    int _frames = 0;
    engine::ar::Session _session;
    WalkStory _story;
    std::map<std::string, engine::ar::TrackingStatus> _lastStatus;
};

}  // namespace slopetools

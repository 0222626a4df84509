/*
 * Gathers a walk's session entries and its printed story while the video is recorded, then writes
 * both out. Record must run before Finish, which takes the video settings and the frame count from
 * it. Reports reach the session through AddReport, typically from the callback that Record runs
 * for each frame.
 */
#include "common/walk_session.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

#include "common/session_entries.h"
#include "platform/ar/replay/session_writer.h"

namespace slopetools {

using engine::ar::TrackingStatus;

void AddWalkOutputOptions(CLI::App& app, WalkOutputs& o) {
    app.add_option("--video", o.video, "camera video to write, relative to the content root");
    app.add_option("--session", o.session, "session file to write, relative to the content root");
    app.add_option("--width", o.width, "video width in pixels")->check(CLI::Range(64, 4096));
    app.add_option("--height", o.height, "video height in pixels")->check(CLI::Range(64, 4096));
}

VideoSettings WalkOutputs::Video(const std::filesystem::path& root) const {
    return {(root / video).string(), width, height, fps};
}

WalkSession::WalkSession() {
    Add(EntryAt(0, engine::ar::SessionEntryKind::ArStarted));
}

void WalkSession::Add(engine::ar::SessionEntry entry) {
    _session.entries.push_back(std::move(entry));
}

// Every report becomes an entry, but the story tells only changes of status. Detected followed by
// Tracked counts as one find, so just the first is told.
void WalkSession::AddReport(double time, const TrackingReport& r) {
    Add(TargetEntry(time, r.target, r.status, r.pose));
    const auto last = _lastStatus.find(r.target);
    const bool settling = r.status == TrackingStatus::Tracked && last != _lastStatus.end() &&
                          last->second == TrackingStatus::Detected;
    if ((last == _lastStatus.end() || last->second != r.status) && !settling)
        _story.Tell(time, r.target + " " + std::string(engine::ar::StatusName(r.status)));
    // Stored even when nothing was told, so that later Tracked frames stay quiet.
    _lastStatus[r.target] = r.status;
}

void WalkSession::Record(WalkRecorder& recorder, const CameraPath& path,
                         const std::function<void(double, const CameraPose&)>& reports) {
    _video = recorder.video();
    const double dt = 1.0 / _video.fps;
    // Rounding up and adding one covers both ends of the path: 10.01 s at 30 fps gives 301 + 1 =
    // 302 frames.
    _frames = int(std::ceil(path.duration() * _video.fps)) + 1;
    for (int i = 0; i < _frames; ++i) {
        // Taken from the index, not summed, so rounding errors do not build up.
        const double t = i * dt;
        const CameraPose pose = path.PoseAt(t);
        recorder.Frame(pose);
        reports(t, pose);
    }
    recorder.Close();
}

void WalkSession::Finish(const std::filesystem::path& session) {
    const std::filesystem::path video(_video.path);
    _session.camera = video.filename().string();
    _session.screen = glm::ivec2(_video.width, _video.height);
    _session.duration = (_frames - 1) * (1.0 / _video.fps);
    std::string error;
    // A bare file name has an empty parent path, and there is no folder to make.
    if (session.has_parent_path()) std::filesystem::create_directories(session.parent_path());
    if (!engine::ar::WriteSession(_session, session.string(), error))
        throw std::runtime_error(error);
    std::cout << video.string() << ": " << _frames << " frames\n"
              << session.string() << ": " << _session.entries.size() << " entries\n";
    _story.Print(std::cout);
}

}  // namespace slopetools

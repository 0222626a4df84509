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

int FrameCount(double duration, int fps) {
    return int(std::ceil(duration * fps)) + 1;
}

WalkSession::WalkSession() {
    Add(EntryAt(0, engine::ar::SessionEntryKind::ArStarted));
}

void WalkSession::Add(engine::ar::SessionEntry entry) {
    _session.entries.push_back(std::move(entry));
}

void WalkSession::AddReport(double time, const TrackingReport& r) {
    Add(TargetEntry(time, r.target, r.status, r.pose));
    const auto last = _lastStatus.find(r.target);
    const bool settling = r.status == TrackingStatus::Tracked && last != _lastStatus.end() &&
                          last->second == TrackingStatus::Detected;
    if ((last == _lastStatus.end() || last->second != r.status) && !settling)
        _story.Tell(time, r.target + " " + std::string(engine::ar::StatusName(r.status)));
    _lastStatus[r.target] = r.status;
}

void WalkSession::Finish(const std::filesystem::path& video, const std::filesystem::path& session,
                         glm::ivec2 screen, int frames, int fps) {
    _session.camera = video.filename().string();
    _session.screen = screen;
    _session.duration = (frames - 1) * (1.0 / fps);
    std::string error;
    if (session.has_parent_path()) std::filesystem::create_directories(session.parent_path());
    if (!engine::ar::WriteSession(_session, session.string(), error))
        throw std::runtime_error(error);
    std::cout << video.string() << ": " << frames << " frames\n"
              << session.string() << ": " << _session.entries.size() << " entries\n";
    _story.Print(std::cout);
}

}  // namespace slopetools

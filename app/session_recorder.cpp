/*
 * Feeds camera pictures to a video encoder while session entries gather in memory, then writes
 * both files out. Create opens the encoder and writes picture 0; Add and AddPicture follow during
 * the run; Finish closes the video before it writes the session, and Keep comes last. _written
 * counts the pictures encoded, so it is also the number of the next one.
 */
#include "session_recorder.h"

#include <algorithm>

#include "platform/ar/replay/session_writer.h"
#include "platform/media/media_error.h"
#include "platform/media/pipelined_mp4_writer.h"
#include "run_support.h"

namespace vuruz {

namespace fs = std::filesystem;
using engine::ar::SessionEntry;

std::unique_ptr<SessionRecorder> SessionRecorder::Create(const fs::path& file, glm::ivec2 screen,
                                                         int frameRate,
                                                         const engine::CameraFrame& first) {
    std::unique_ptr<SessionRecorder> r(new SessionRecorder(file));
    r->_session.screen = screen;
    TryWriting(r->_file.final(), false);
    TryWriting(r->_video.final(), false);
    engine::Mp4Options options;
    // x264 wants even sizes: an odd camera loses its last column or row.
    options.width = first.width() & ~1;
    // Clearing the lowest bit rounds down: 721 becomes 720, and 720 stays.
    options.height = first.height() & ~1;
    options.nv12Input = true;
    options.frameRate = frameRate;
    options.sound = false;
    options.preset = "ultrafast";  // beside a live view, on the same cores
    try {
        r->_writer = std::make_unique<engine::PipelinedMp4Writer>(
            engine::Mp4Writer::Create(r->_video.path().string(), options));
    } catch (const engine::MediaError& e) {
        throw OutputError(e.what());
    }
    r->AddPicture(0, first);
    return r;
}

// The video takes the session's path with its extension swapped: walk.json gives walk.mp4.
SessionRecorder::SessionRecorder(const fs::path& file)
    : _file(file), _video(fs::path(file).replace_extension(".mp4")) {}

void SessionRecorder::Add(SessionEntry entry) {
    _session.entries.push_back(std::move(entry));
}

void SessionRecorder::AddPicture(int64_t number, const engine::CameraFrame& frame) {
    while (_written < number && !_last.luma.empty()) WriteLast();
    // A number already written is ignored: with _written at 6, a call for 5 changes nothing.
    if (_written <= number) {
        engine::RecordPlanes(frame, _last);
        WriteLast();
    }
}

void SessionRecorder::WriteLast() {
    if (!_videoError.empty()) return;
    try {
        _writer->WritePlanes(_last.view());
        ++_written;
    } catch (const engine::MediaError& e) {
        _videoError = e.what();
    }
}

void SessionRecorder::Finish(double duration) {
    try {
        _writer->Close();
    } catch (const engine::MediaError& e) {
        // An error kept from an earlier write wins over the one from Close, so the first cause is
        // reported.
        if (_videoError.empty()) _videoError = e.what();
    }
    if (!_videoError.empty()) throw OutputError(_videoError);
    // Just the file name, since the video lies beside the session, and the final one, since Keep
    // moves it there.
    _session.camera = _video.final().filename().string();
    _session.duration = std::max(0.0, duration);
    std::string error;
    if (!engine::ar::WriteSession(_session, _file.path().string(), error)) throw OutputError(error);
}

void SessionRecorder::Keep() {
    // The video first: a session on its name always has its video beside it.
    _video.Keep();
    try {
        _file.Keep();
    } catch (const OutputError&) {
        std::error_code ec;
        // Uses ec so that a failed removal cannot replace the OutputError being rethrown.
        fs::remove(_video.final(), ec);
        throw;
    }
}

}  // namespace vuruz

#pragma once
// Records a live run as a session file that `vuruz play --session` plays back:
// the entries as they happen (AR start, pause and resume, taps and keys, and
// what the image targets heard from the tracker, their statuses and poses),
// and next to the file the camera video (SESSION.mp4) that the entries go
// with, one picture per frame of the run's beat. Both are written under
// temporary names and moved onto theirs by Keep, once whole.
#include <filesystem>
#include <memory>
#include <string>

#include "output_error.h"
#include "partial_file.h"
#include "platform/ar/replay/session.h"
#include "platform/media/mp4_writer.h"
#include "platform/render/camera_frame.h"
#include "platform/render/recorded_planes.h"

namespace vuruz {

class SessionRecorder {
  public:
    // The video is written at `frameRate` pictures a second from the
    // camera frame's picture on, at its size. Throws OutputError ("cannot
    // write 'X': reason") when either file cannot be written, as Finish and
    // Keep do.
    static std::unique_ptr<SessionRecorder> Create(const std::filesystem::path& file,
                                                   glm::ivec2 screen, int frameRate,
                                                   const engine::CameraFrame& first);

    // One entry at the World's clock (entries come in time order).
    void Add(engine::ar::SessionEntry entry);
    // The camera video up to frame `number`, which shows `frame`'s picture:
    // pictures skipped by a run that fell behind repeat the one shown before
    // them. The encoder takes the frame's planes (RecordPlanes).
    void AddPicture(int64_t number, const engine::CameraFrame& frame);
    // Finishes the video and writes the session file (lasting `duration`
    // seconds), both still under their temporary names.
    void Finish(double duration);
    // Moves the finished video, then the session, onto their names. A recorder
    // that goes without this (the run failed) leaves neither file behind.
    void Keep();

    const std::filesystem::path& videoFile() const { return _video.final(); }

  private:
    SessionRecorder(const std::filesystem::path& file);
    // The last picture again.
    void WriteLast();
    PartialFile _file, _video;
    std::unique_ptr<engine::Mp4Writer> _writer;
    engine::RecordedPlanes _last;  // the last picture written, as the encoder takes it
    int64_t _written = 0;
    std::string _videoError;
    engine::ar::Session _session;  // the file's header and entries, written at Finish
};

}  // namespace vuruz

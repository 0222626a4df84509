#pragma once
// The camera picture of a headless run: the frames of a video, one still
// picture, or a plain backdrop colour. Video frames are taken by time at the
// video's own frame rate, decoded a few ahead on a worker thread; after the
// video's end its last frame stays.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/color.h"
#include "platform/media/video_decode_worker.h"
#include "platform/render/image.h"

namespace vuruz {

class CameraFeed {
  public:
    // A video or a PNG/JPEG still (by its extension), read through FFmpeg;
    // nullptr with `error` set to the file and the reason when it cannot be read.
    static std::unique_ptr<CameraFeed> Open(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<CameraFeed> Solid(const engine::Color& colour, int width, int height);

    // The picture at `seconds` into the run. `changed` tells whether it differs
    // from the one the previous call gave (so uploads can be skipped).
    const engine::Image& At(double seconds, bool& changed);
    // "video walk.mp4 (1280x720, 30 fps, 300 frames)", for the log.
    const std::string& description() const { return _description; }
    // Why the video stopped early, once (then ""): its data broke.
    std::string TakeProblem() { return std::exchange(_problem, std::string()); }

  private:
    CameraFeed() = default;
    engine::Image _picture;
    std::unique_ptr<engine::VideoDecodeWorker> _video;
    bool _ended = false, _first = true;
    double _fps = 30;
    int64_t _index = 0;  // of the video frame in `_picture`
    std::string _description;
    std::string _problem;
};

}  // namespace vuruz

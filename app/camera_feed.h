#pragma once
// The camera picture of a headless run: the frames of a video, as a phone's
// camera delivers them (luma and chroma planes, no colour conversion), one
// still picture or a plain backdrop colour (RGBA). Video frames are taken by
// time at the video's own frame rate, decoded a few ahead on a worker thread;
// after the video's end its last frame stays.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/color.h"
#include "platform/media/video_decode_worker.h"
#include "platform/render/camera_textures.h"
#include "platform/render/image.h"
#include "platform/render/planar_image.h"

namespace vuruz {

class CameraFeed {
  public:
    // A video (read through FFmpeg) or a PNG/JPEG still (by its extension,
    // read by content's picture reader); nullptr with `error` set to the file
    // and the reason when it cannot be read. Both are held to the picture
    // limits before anything is decoded.
    static std::unique_ptr<CameraFeed> Open(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<CameraFeed> Solid(const engine::Color& colour, int width, int height);

    // Moves to the picture at `seconds` into the run; true when it differs
    // from the one before (so uploads can be skipped). The first call is true.
    bool Advance(double seconds);
    // The current picture into the textures the background plane draws.
    void UploadTo(engine::CameraTextures& textures) const;
    // The current picture for an image tracker: a still as it is, a video
    // frame's luma as grey (full range, as the RGB picture's grey would be).
    const engine::Image& TrackingPicture();
    // A video frame's luma plane as decoded; nullptr for a still.
    const engine::Plane* luma() const { return _video ? &_planes.luma : nullptr; }
    int width() const { return _video ? _planes.width : _picture.width; }
    int height() const { return _video ? _planes.height : _picture.height; }

    // "video walk.mp4 (1280x720, 30 fps, 300 frames)", for the log.
    const std::string& description() const { return _description; }
    // Why the video stopped early, once (then ""): its data broke.
    std::string TakeProblem() { return std::exchange(_problem, std::string()); }

  private:
    CameraFeed() = default;
    engine::Image _picture;       // a still or the backdrop colour
    engine::PlanarImage _planes;  // the current video frame
    std::unique_ptr<engine::PlanarDecodeWorker> _video;
    bool _ended = false, _first = true;
    double _fps = 30;
    int64_t _index = 0;       // of the video frame in `_planes`
    int64_t _greyIndex = -1;  // of the video frame in `_grey`
    engine::Image _grey;
    std::string _description;
    std::string _problem;
};

}  // namespace vuruz

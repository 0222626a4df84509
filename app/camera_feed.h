#pragma once
// The camera of a headless run, filling the World's camera frame
// (engine::CameraFrame): the frames of a video, as a phone's camera delivers
// them (luma and chroma planes, no colour conversion), one still picture or a
// plain backdrop colour (RGBA). Video frames are taken by time at the video's
// own frame rate, decoded a few ahead on a worker thread; after the video's
// end its last frame stays.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/color.h"
#include "platform/media/video_decode_worker.h"
#include "platform/render/camera_frame.h"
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

    // From now on the feed fills `frame`, with its current picture at once.
    void Attach(engine::CameraFrame& frame);
    // Moves the attached frame to the picture at `seconds` into the run; true
    // when it differs from the one before (so uploads can be skipped). The
    // first call is true.
    bool Advance(double seconds);
    // The attached frame's picture into the textures the background plane draws.
    void UploadTo(engine::CameraTextures& textures) const;
    bool video() const { return _video != nullptr; }
    int width() const { return _width; }
    int height() const { return _height; }

    // "video walk.mp4 (1280x720, 30 fps, 300 frames)", for the log.
    const std::string& description() const { return _description; }
    // Why the video stopped early, once (then ""): its data broke.
    std::string TakeProblem() { return std::exchange(_problem, std::string()); }

  private:
    CameraFeed() = default;
    engine::Image _picture;       // a still or the backdrop colour
    engine::PlanarImage _planes;  // the video's first frame, until attached
    engine::CameraFrame* _frame = nullptr;
    std::unique_ptr<engine::PlanarDecodeWorker> _video;
    bool _ended = false, _first = true;
    double _fps = 30;
    int _width = 0, _height = 0;
    int64_t _index = 0;  // of the video frame the attached frame holds
    std::string _description;
    std::string _problem;
};

}  // namespace vuruz

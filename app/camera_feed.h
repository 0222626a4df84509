#pragma once
// The camera picture of a headless run: the frames of a video, one still
// picture, or a plain backdrop colour. Video frames are taken by time at the
// video's own frame rate; after the video's end its last frame stays.
#include <filesystem>
#include <memory>
#include <opencv2/videoio.hpp>
#include <string>

#include "platform/core/color.h"
#include "platform/render/image.h"

namespace vuruz {

class CameraFeed {
  public:
    // A video (any format OpenCV reads) or a PNG/JPEG still, by its extension;
    // nullptr with `error` set when it cannot be read.
    static std::unique_ptr<CameraFeed> Open(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<CameraFeed> Solid(const engine::Color& colour, int width, int height);

    // The picture at `seconds` into the run. `changed` tells whether it differs
    // from the one the previous call gave (so uploads can be skipped).
    const engine::Image& At(double seconds, bool& changed);
    // "video walk.mp4 (1280x720, 30 fps, 300 frames)", for the log.
    const std::string& description() const { return _description; }

  private:
    CameraFeed() = default;
    bool ReadNext();
    engine::Image _picture;
    cv::VideoCapture _video;
    bool _isVideo = false, _ended = false, _first = true;
    double _fps = 30;
    long _index = -1;  // of the video frame in `_picture`
    std::string _description;
};

// OpenCV's BGR(A) or grey pictures as RGBA images.
engine::Image ToImage(const cv::Mat& picture);

}  // namespace vuruz

#pragma once
// The camera picture of a live run: a V4L2 camera's newest picture, or a video
// file played in real time (the frame of the wall clock's time, from the start
// again with looping). The run's loop moves it on once a frame, before the
// World's step, and it fills the World's camera frame with the pictures'
// 4:2:0 planes as decoded; the tracker (the luma plane, in place), the
// background plane and a recording then read the same planes there.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/capture/camera_capture.h"
#include "platform/media/video_decode_worker.h"
#include "platform/render/camera_frame.h"
#include "platform/render/planar_image.h"

namespace vuruz {

class LiveCamera {
  public:
    // nullptr with `error` set: the file and the reason.
    static std::unique_ptr<LiveCamera> OpenVideo(const std::filesystem::path& file, bool loop,
                                                 std::string& error);
    // nullptr with `error` and `failure` set.
    static std::unique_ptr<LiveCamera> OpenDevice(const std::string& device, std::string& error,
                                                  engine::capture::CameraCapture::Failure& failure);

    // Frames per second: the video's, or the camera's as it declares them.
    double frameRate() const { return _frameRate; }
    // From now on the camera fills `frame`, with its current picture at once.
    void Attach(engine::CameraFrame& frame);
    // Moves on to the picture of `seconds` since the run began (into the
    // attached frame when it changed; Attach first). False when there is
    // none any more: the video is over (without looping), or the camera
    // stopped (`problem()` says why).
    bool Advance(double seconds);
    // The pictures' size.
    int width() const { return _width; }
    int height() const { return _height; }
    // Whether the picture changed since the last call (so uploads can be skipped).
    bool TakeFresh() { return std::exchange(_fresh, false); }
    // Why the picture stopped (a camera that broke, a video whose data broke), or "".
    std::string problem();
    const std::string& description() const;

  private:
    LiveCamera() = default;
    // (Re)starts the video at its first frame; false with `_problem` set.
    bool StartVideo();
    // Where a picture goes: the attached frame's planes, else `_planes`.
    engine::PlanarImage& Destination() { return _target ? _target->planesToFill() : _planes; }
    // The planes just put into the attached frame are its next picture.
    void Filled(double seconds);

    // A video file, decoded to planes as a camera gives them.
    std::filesystem::path _file;
    std::unique_ptr<engine::PlanarDecodeWorker> _video;
    int64_t _index = 0;  // of the video frame shown
    bool _ended = false;
    std::string _problem, _description;
    bool _loop = false;
    double _length = 0;  // seconds; 0 for a still, which never ends
    double _origin = 0;  // the run's time at which the video last began
    // A camera
    std::unique_ptr<engine::capture::CameraCapture> _capture;
    double _frameRate = 30;
    int _width = 0, _height = 0;
    bool _fresh = true;
    engine::PlanarImage _planes;  // the first picture, until a frame is attached
    engine::CameraFrame* _target = nullptr;
    int64_t _filled = 0;  // pictures put into `_target`
};

}  // namespace vuruz

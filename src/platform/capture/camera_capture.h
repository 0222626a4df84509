#pragma once
// Pictures from a camera as they arrive: a V4L2 device (/dev/video0) read
// through FFmpeg's device support, decoded on a thread of its own into 4:2:0
// planes as a video file's frames are (no colour conversion), which keeps
// only the newest picture. A reader that falls behind
// skips pictures instead of queueing them, as a live view wants.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/render/planar_image.h"

namespace engine::capture {

class CameraCapture {
  public:
    // Why a camera did not open. Missing and busy are told apart, since the
    // user does something different about each.
    enum class Failure { None, Missing, Busy, Unusable };

    // Opens the V4L2 device and waits for its first picture; nullptr with
    // `error` ("no camera at '/dev/video3'", "the camera '/dev/video0' is busy:
    // another program is using it", ...) and `failure` set when it cannot.
    static std::unique_ptr<CameraCapture> OpenDevice(const std::string& device, std::string& error,
                                                     Failure& failure);
    // The same for any input FFmpeg reads (`format` empty: found from the
    // file), read as fast as it decodes: for tests without a camera.
    static std::unique_ptr<CameraCapture> Open(const std::string& url, const std::string& format,
                                               std::string& error, Failure& failure);
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Swaps the newest picture into `picture` when one came since the last
    // call (true), else leaves `picture` as it is (false).
    bool TakeNewest(PlanarImage& picture);
    // The device's frames per second, as it declares them.
    double frameRate() const { return _frameRate; }
    int width() const { return _width; }
    int height() const { return _height; }
    // Pictures that arrived since opening, those skipped included.
    int64_t arrived() const;
    // Why the camera stopped giving pictures ("" while it runs).
    std::string problem() const;
    // "camera /dev/video0 (640x480, 30 fps, mjpeg)", for the log.
    const std::string& description() const { return _description; }

    struct Stream;  // the FFmpeg side, in the source file

  private:
    CameraCapture() = default;
    void Run();

    std::unique_ptr<Stream> _stream;
    double _frameRate = 30;
    int _width = 0, _height = 0;
    std::string _description;
    mutable std::mutex _mutex;
    PlanarImage _newest;
    bool _fresh = false;
    int64_t _count = 0;
    std::string _problem;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace engine::capture

/*
 * Supplies a run with pictures from a capture device or from a video decoded on a worker. Opening
 * takes a first picture into _planes, which gives the size before a camera frame exists. Attach
 * moves that picture into the frame, and from then on Destination leads there. Advance then maps
 * the run's time to a video frame, or takes the device's newest picture, and Filled numbers each
 * picture and marks it fresh.
 */
#include "live_camera.h"

#include <cmath>
#include <utility>

#include "platform/core/errors.h"
#include "platform/media/media_error.h"
#include "platform/media/video_decoder.h"

namespace vuruz {

std::unique_ptr<LiveCamera> LiveCamera::OpenVideo(const std::filesystem::path& file, bool loop,
                                                  std::string& error) {
    std::unique_ptr<LiveCamera> c(new LiveCamera());
    c->_file = file;
    c->_loop = loop;
    if (!c->StartVideo()) return error = c->_problem, nullptr;
    return c;
}

bool LiveCamera::StartVideo() {
    try {
        std::unique_ptr<engine::VideoDecoder> decoder = engine::VideoDecoder::Open(_file.string());
        const engine::VideoInfo info = decoder->info();
        _frameRate = info.frameRate;
        // A single-frame video gets length 0, which keeps Advance's end test from ever ending or
        // restarting it.
        _length = info.frameCount > 1 ? info.length : 0;
        _description = "video " + _file.string() + " (" + std::to_string(info.width) + "x" +
                       std::to_string(info.height) + ", " +
                       std::to_string(int(std::lround(info.frameRate))) + " fps, " +
                       std::to_string(info.frameCount) + " frames)";
        _video = std::make_unique<engine::PlanarDecodeWorker>(std::move(decoder), info.frameRate);
        // Frame 0 is taken at once: it proves that the file decodes, and its planes give the width
        // and height read below.
        const engine::PlanarDecodeWorker::Taken first = _video->Take(0, Destination());
        if (!first.got)
            throw engine::MediaError(_file.string(),
                                     first.error.empty() ? "no frame decodes" : first.error);
    } catch (const engine::MediaError& e) {
        _problem = std::string("camera video ") + e.what();
        return false;
    }
    _width = Destination().width, _height = Destination().height;
    _index = 0;
    _ended = false;
    _fresh = true;
    // On a loop's restart the first frame is already in the attached frame and has to be
    // announced; on opening, Attach does that later.
    if (_target) Filled(_origin);
    return true;
}

void LiveCamera::Attach(engine::CameraFrame& frame) {
    _target = &frame;
    // Swapping hands over the first picture's planes without copying them.
    std::swap(frame.planesToFill(), _planes);
    _fresh = true;
    Filled(0);
}

void LiveCamera::Filled(double seconds) {
    _target->PlanesFilled(_filled++, seconds);
    _fresh = true;
}

std::unique_ptr<LiveCamera> LiveCamera::OpenDevice(
    const std::string& device, std::string& error,
    engine::capture::CameraCapture::Failure& failure) {
    std::unique_ptr<LiveCamera> c(new LiveCamera());
    c->_capture = engine::capture::CameraCapture::OpenDevice(device, error, failure);
    if (!c->_capture) return nullptr;
    c->_frameRate = c->_capture->frameRate();
    c->_capture->TakeNewest(c->_planes);
    c->_width = c->_planes.width, c->_height = c->_planes.height;
    return c;
}

bool LiveCamera::Advance(double seconds) {
    if (!_target) throw engine::EngineError("live camera: no camera frame to fill (Attach first)");
    if (_capture) {
        if (_capture->TakeNewest(_target->planesToFill())) Filled(seconds);
        return _capture->problem().empty();
    }
    if (_length > 0 && seconds - _origin >= _length - 1e-6) {
        if (!_loop) return false;
        // From the start again, keeping to the video's own beat.
        _origin += _length * std::floor((seconds - _origin) / _length + 1e-9);
        if (!StartVideo()) return false;
    }
    // The 1e-6 keeps a product rounded just below a whole number from naming the frame before:
    // 2.9999999 gives frame 3.
    const int64_t wanted = int64_t(std::floor((seconds - _origin) * _frameRate + 1e-6));
    if (!_ended && wanted > _index) {  // after the end its last frame stays
        const engine::PlanarDecodeWorker::Taken taken = _video->Take(wanted, Destination());
        if (taken.got) {
            // When nothing was got, _index stays, so the next call asks again.
            _index = taken.number;
            Filled(seconds);
        }
        if (taken.ended) {
            _ended = true;
            // Kept for problem() while Advance still returns true; a video with a length ends by
            // the time test above.
            _problem = taken.error;
        }
    }
    return true;
}

std::string LiveCamera::problem() {
    // Reading a video's problem clears it, so it is reported once.
    return _capture ? _capture->problem() : std::exchange(_problem, std::string());
}

const std::string& LiveCamera::description() const {
    return _capture ? _capture->description() : _description;
}

}  // namespace vuruz

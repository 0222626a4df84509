#include "live_camera.h"

#include <cmath>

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
        _length = info.frameCount > 1 ? info.length : 0;
        _description = "video " + _file.string() + " (" + std::to_string(info.width) + "x" +
                       std::to_string(info.height) + ", " +
                       std::to_string(int(std::lround(info.frameRate))) + " fps, " +
                       std::to_string(info.frameCount) + " frames)";
        _video = std::make_unique<engine::VideoDecodeWorker>(std::move(decoder), info.frameRate);
        const engine::VideoDecodeWorker::Taken first = _video->Take(0, _frame);
        if (!first.got)
            throw engine::MediaError(_file.string(),
                                     first.error.empty() ? "no frame decodes" : first.error);
    } catch (const engine::MediaError& e) {
        _problem = std::string("camera video ") + e.what();
        return false;
    }
    _index = 0;
    _ended = false;
    _fresh = _unfilled = true;
    return true;
}

void LiveCamera::Attach(engine::CameraFrame& frame) {
    _target = &frame;
    _unfilled = true;
    Fill(0);
}

void LiveCamera::Fill(double seconds) {
    if (!_target || !std::exchange(_unfilled, false)) return;
    // A camera's or a decoded video's RGBA picture: the frame works out its
    // luma for the tracker.
    _target->Show(picture(), _filled++, seconds);
}

std::unique_ptr<LiveCamera> LiveCamera::OpenDevice(
    const std::string& device, std::string& error,
    engine::capture::CameraCapture::Failure& failure) {
    std::unique_ptr<LiveCamera> c(new LiveCamera());
    c->_capture = engine::capture::CameraCapture::OpenDevice(device, error, failure);
    if (!c->_capture) return nullptr;
    c->_frameRate = c->_capture->frameRate();
    c->_capture->TakeNewest(c->_captured);
    return c;
}

bool LiveCamera::Advance(double seconds) {
    if (_capture) {
        if (_capture->TakeNewest(_captured)) _fresh = _unfilled = true;
        Fill(seconds);
        return _capture->problem().empty();
    }
    if (_length > 0 && seconds - _origin >= _length - 1e-6) {
        if (!_loop) return false;
        // From the start again, keeping to the video's own beat.
        _origin += _length * std::floor((seconds - _origin) / _length + 1e-9);
        if (!StartVideo()) return false;
    }
    const int64_t wanted = int64_t(std::floor((seconds - _origin) * _frameRate + 1e-6));
    if (!_ended && wanted > _index) {  // after the end its last frame stays
        const engine::VideoDecodeWorker::Taken taken = _video->Take(wanted, _frame);
        if (taken.got && taken.number != _index) _fresh = _unfilled = true;
        if (taken.got) _index = taken.number;
        if (taken.ended) {
            _ended = true;
            _problem = taken.error;
        }
    }
    Fill(seconds);
    return true;
}

const engine::Image& LiveCamera::picture() const {
    return _capture ? _captured : _frame;
}

std::string LiveCamera::problem() {
    return _capture ? _capture->problem() : std::exchange(_problem, std::string());
}

const std::string& LiveCamera::description() const {
    return _capture ? _capture->description() : _description;
}

}  // namespace vuruz

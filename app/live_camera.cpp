#include "live_camera.h"

#include <cmath>

#include "platform/media/media_error.h"
#include "platform/media/video_decoder.h"

namespace vuruz {

std::unique_ptr<LiveCamera> LiveCamera::OpenVideo(const std::filesystem::path& file, bool loop,
                                                  std::string& error) {
    std::unique_ptr<LiveCamera> c(new LiveCamera());
    try {
        const engine::VideoInfo info = engine::VideoDecoder::Open(file.string())->info();
        c->_frameRate = info.frameRate;
        c->_length = info.frameCount > 1 ? info.length : 0;
    } catch (const engine::MediaError& e) {
        return error = std::string("video ") + e.what(), nullptr;
    }
    c->_feed = CameraFeed::Open(file, error);
    if (!c->_feed) return nullptr;
    c->_file = file;
    c->_loop = loop;
    bool changed = false;
    c->_shown = &c->_feed->At(0, changed);
    return c;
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
        _fresh = _capture->TakeNewest(_captured) || _fresh;
        return _capture->problem().empty();
    }
    if (_length > 0 && seconds - _origin >= _length - 1e-6) {
        if (!_loop) return false;
        // From the start again, keeping to the video's own beat.
        _origin += _length * std::floor((seconds - _origin) / _length + 1e-9);
        std::string error;
        std::unique_ptr<CameraFeed> again = CameraFeed::Open(_file, error);
        if (!again) return false;
        _feed = std::move(again);
    }
    bool changed = false;
    _shown = &_feed->At(seconds - _origin, changed);
    _fresh = _fresh || changed;
    return true;
}

const engine::Image& LiveCamera::picture() const {
    return _capture ? _captured : *_shown;
}

std::string LiveCamera::problem() {
    return _capture ? _capture->problem() : _feed->TakeProblem();
}

const std::string& LiveCamera::description() const {
    return _capture ? _capture->description() : _feed->description();
}

}  // namespace vuruz

#include "frame_readback.h"

#include <chrono>

namespace vuruz {

namespace {
using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}
}  // namespace

bool FrameReadback::Add(engine::RenderTexture* frame, std::span<const float> sound,
                        std::string& error) {
    const auto start = Clock::now();
    if (_planes) {
        _planes->Draw(frame);
        frame = _planes->target();
    }
    _device.QueuePixels(frame->deviceTarget());
    _readbackSeconds += Since(start);
    std::vector<float> kept;
    if (!_spare.empty()) {
        kept = std::move(_spare.back());
        _spare.pop_back();
    }
    kept.assign(sound.begin(), sound.end());
    _sounds.push_back(std::move(kept));
    return _sounds.size() < size_t(DEPTH) || WriteOldest(error);
}

bool FrameReadback::Flush(std::string& error) {
    while (!_sounds.empty())
        if (!WriteOldest(error)) return false;
    return true;
}

bool FrameReadback::WriteOldest(std::string& error) {
    auto start = Clock::now();
    engine::ImageView rows;
    if (!_device.TakePixels(rows)) {
        // Every Add queued one read: the device lost it.
        error = "the render device lost a queued read-back";
        return false;
    }
    _readbackSeconds += Since(start);
    start = Clock::now();
    const bool written = _planes ? _sink.WritePlanes(_planes->Planes(rows), _sounds.front(), error)
                                 : _sink.Write(rows, _sounds.front(), error);
    _handOffSeconds += Since(start);
    _spare.push_back(std::move(_sounds.front()));
    _sounds.pop_front();
    return written;
}

}  // namespace vuruz

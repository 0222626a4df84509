/*
 * Pairs each queued pixel read with a copy of its frame's sound, so the front of _sounds belongs
 * to the read that TakePixels returns next. Add hands the oldest pair to the sink once DEPTH are
 * waiting. Flush has to follow the last Add, or the frame still waiting never reaches the sink.
 */
#include "frame_readback.h"

#include <chrono>

namespace vuruz {

namespace {
using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}
}  // namespace

void FrameReadback::Add(engine::RenderTexture* frame, std::span<const float> sound) {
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
    // With DEPTH 2 the first Add only queues; the second writes frame 1, and one read stays in
    // flight after each later Add.
    if (_sounds.size() >= size_t(DEPTH)) WriteOldest();
}

void FrameReadback::Flush() {
    while (!_sounds.empty()) WriteOldest();
}

void FrameReadback::WriteOldest() {
    auto start = Clock::now();
    engine::ImageView rows;
    // Every Add queued one read: the device lost it.
    if (!_device.TakePixels(rows)) throw OutputError("the render device lost a queued read-back");
    _readbackSeconds += Since(start);
    start = Clock::now();
    if (_planes)
        _sink.WritePlanes(_planes->Planes(rows), _sounds.front());
    else
        _sink.Write(rows, _sounds.front());
    _handOffSeconds += Since(start);
    _spare.push_back(std::move(_sounds.front()));
    _sounds.pop_front();
}

}  // namespace vuruz

#pragma once
// The player's frames from the render device to their sink without waiting
// on each read-back: frame k's pixels are read while frame k + 1 renders (the
// device's queued reads), then go to the sink as they lie in memory. Frames
// reach the sink in order, each with the sound of its own frame; Flush writes
// the last ones. Nothing is dropped. For a sink that takes planes the frame is
// turned into them on the device first (engine::EncoderPlanes), and only they
// are read back.
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "frame_sink.h"
#include "platform/render/device.h"
#include "platform/render/encoder_planes.h"
#include "platform/render/render_texture.h"

namespace vuruz {

class FrameReadback {
  public:
    // Reads in flight before the oldest is taken.
    static constexpr int DEPTH = 2;

    // `planes`: the conversion for a sink that takes planes (nullptr for RGBA).
    FrameReadback(engine::render::Device& device, FrameSink& sink, engine::EncoderPlanes* planes)
        : _device(device), _sink(sink), _planes(planes) {}
    // Queues the frame's picture as the frame's commands leave it, with the
    // sound heard while it is shown; writes the oldest frame when DEPTH are
    // waiting. Throws OutputError when the sink cannot write (or the device
    // lost a read).
    void Add(engine::RenderTexture* frame, std::span<const float> sound);
    // Writes every frame still queued.
    void Flush();
    // The main thread's time in the device's reads, and in handing frames to
    // the sink (its copy, and its waits when its queue is full).
    double readbackSeconds() const { return _readbackSeconds; }
    double handOffSeconds() const { return _handOffSeconds; }

  private:
    void WriteOldest();

    engine::render::Device& _device;
    FrameSink& _sink;
    engine::EncoderPlanes* _planes;
    std::deque<std::vector<float>> _sounds;  // of the queued frames, oldest first
    std::vector<std::vector<float>> _spare;  // their memory, for the next frames
    double _readbackSeconds = 0, _handOffSeconds = 0;
};

}  // namespace vuruz

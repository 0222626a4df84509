#pragma once
// Where the rendered frames go: an MP4 file (H.264, with the frames' sound as
// AAC unless muted) or a folder of numbered PNG pictures (without sound).
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "output_error.h"
#include "platform/render/image.h"
#include "platform/render/planar_image.h"

namespace vuruz {

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // One frame and the sound heard while it is shown (interleaved 48 kHz
    // stereo). Every call throws OutputError when the sink cannot be written.
    // The frame's rows are read before the call returns.
    virtual void Write(const engine::ImageView& frame, std::span<const float> sound) = 0;
    // The same for a frame as NV12 planes; only a sink that takesPlanes().
    virtual void WritePlanes(const engine::Nv12View& frame, std::span<const float> sound) = 0;
    // Whether the frames come as NV12 planes (else RGBA).
    virtual bool takesPlanes() const { return false; }
    virtual void Close() = 0;
    // Time spent converting and encoding, on the encoder's own thread (0 for
    // pictures, which are written on the caller's).
    virtual double encodeSeconds() const { return 0; }
    // Makes the sink (OutputError when the file or folder cannot be made).
    // `preset`: the H.264 encoder's speed preset; `planes`: the frames come
    // as NV12 planes.
    static std::unique_ptr<FrameSink> Mp4(const std::filesystem::path& file, int width, int height,
                                          int fps, bool sound, const std::string& preset,
                                          bool planes);
    static std::unique_ptr<FrameSink> Pngs(const std::filesystem::path& folder);
};

}  // namespace vuruz

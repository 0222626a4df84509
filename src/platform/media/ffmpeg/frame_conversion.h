#pragma once
// A decoded FFmpeg frame out to the engine's pictures: as RGBA (through
// libswscale, in the matrix and range the stream reports), or as 4:2:0
// planes exactly as decoded (resampled by libswscale only when the frame is
// not 4:2:0, keeping its matrix and range). Video files and the live camera
// take their frames out the same way, so both hand the same planes on.
#include <string>

#include "platform/render/image.h"
#include "platform/render/planar_image.h"

struct AVFrame;
struct SwsContext;

namespace engine::ffmpeg {

class FrameConversion {
  public:
    FrameConversion() = default;
    ~FrameConversion();
    FrameConversion(const FrameConversion&) = delete;
    FrameConversion& operator=(const FrameConversion&) = delete;

    // `frame` into `picture`; "" when done, else why not.
    std::string ToRgba(const AVFrame& frame, Image& picture);
    std::string ToPlanes(const AVFrame& frame, PlanarImage& picture);
    // Frees the conversions' buffers and contexts (they are made again when needed).
    void Release();

  private:
    // One conversion: its libswscale context, remade when the frame's kind
    // changes, and the padded frame it converts into.
    struct Scaler {
        SwsContext* sws = nullptr;
        AVFrame* into = nullptr;
        int kind[5] = {0, 0, -1, 0, 0};  // width, height, format, matrix, range
    };
    // `frame` converted into `s.into` as `format`; "" or why not.
    static std::string Scale(const AVFrame& frame, int format, Scaler& s);
    static void Free(Scaler& s);

    Scaler _rgba, _planar;
};

}  // namespace engine::ffmpeg

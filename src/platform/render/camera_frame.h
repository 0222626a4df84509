#pragma once
// The World's camera frame: the one picture of the camera that every reader
// sees, as its source gives it. A video file or a camera gives 4:2:0 planes
// (luma, and U and V or interleaved UV), exactly as decoded; a still picture
// or a backdrop colour is RGBA, with its luma worked out once when it is
// shown. The decoders fill it (the program's camera feed); the background
// picture (CameraTextures) and the image tracker (its luma plane, in place)
// read it, so nothing is converted on the way to either.
//
// A World service: the program installs it (Install) with its camera feed.
// The planes stay where they are until the next fill, so a reader on another
// thread (the tracker's) may hold a view of them until then.
#include <cstddef>
#include <cstdint>

#include "platform/render/image.h"
#include "platform/render/planar_image.h"

namespace engine {

class World;

// A plane of 8-bit luma samples held elsewhere, rows from the top.
struct LumaView {
    const uint8_t* data = nullptr;
    int width = 0, height = 0;
    ptrdiff_t stride = 0;   // bytes from one row to the next one down
    bool fullRange = true;  // samples use 0-255; else 16-235 (video's limited range)
    bool empty() const { return !data || width <= 0 || height <= 0; }
};

class CameraFrame {
  public:
    enum class Format { None, Rgba, Nv12, I420 };

    // The World's frame, made when it has none.
    static CameraFrame& Install(World& world);
    // The World's frame, or nullptr.
    static CameraFrame* Find(World& world);

    // For a decoder: the planes to decode (or swap) the next frame into, then
    // PlanesFilled. Between the two the frame must not be read.
    PlanarImage& planesToFill() { return _planes; }
    // The planes hold frame `number` of the source, at `seconds` of it.
    void PlanesFilled(int64_t number, double seconds);
    // An RGBA picture (a still, a backdrop colour) as frame `number`.
    void Show(const Image& picture, int64_t number, double seconds);

    Format format() const { return _format; }
    bool planar() const { return _format == Format::Nv12 || _format == Format::I420; }
    int width() const { return _width; }
    int height() const { return _height; }
    // The source's frame number and time of the picture shown.
    int64_t number() const { return _number; }
    double seconds() const { return _seconds; }
    // Changes whenever a picture is filled or shown (0 before the first), so
    // a reader can tell a new picture from the one it has seen.
    uint64_t serial() const { return _serial; }
    // The picture as planes (planar()) or as RGBA (Format::Rgba).
    const PlanarImage& planes() const { return _planes; }
    const Image& picture() const { return _picture; }
    // The luma plane: a video frame's as decoded (its range as the stream
    // says), a still's in full range; empty before the first picture.
    LumaView luma() const;

  private:
    Format _format = Format::None;
    PlanarImage _planes;
    Image _picture;
    Plane _stillLuma;  // the RGBA picture's luma
    int _width = 0, _height = 0;
    int64_t _number = -1;
    double _seconds = 0;
    uint64_t _serial = 0;
};

// The luma of RGBA pixels as OpenCV's grey conversion gives it (BT.601
// weights in 15-bit fixed point, rounded), so a still reaches the tracker
// as its picture reader's grey would.
void LumaOfRgba(const Image& picture, Plane& luma);

}  // namespace engine

/*
 * Holds one current picture, either decoded planes or an RGBA still, and serves its luma in one
 * form for both. PlanesFilled and Show each set the format, size, number and time, then raise the
 * serial that tells readers of a new picture. The format last set decides which luma plane luma()
 * points into; nothing is copied there.
 */
#include "platform/render/camera_frame.h"

#include "platform/core/errors.h"
#include "platform/core/world.h"

namespace engine {

CameraFrame& CameraFrame::Install(World& world) {
    return world.context().install<CameraFrame>();
}

CameraFrame* CameraFrame::Find(World& world) {
    return world.context().find<CameraFrame>();
}

void CameraFrame::PlanesFilled(int64_t number, double seconds) {
    // Checked before any field changes, so a throw leaves the format, size and serial as they
    // were.
    if (_planes.empty() || _planes.luma.width != _planes.width ||
        _planes.luma.height != _planes.height ||
        _planes.luma.data.size() < size_t(_planes.width) * size_t(_planes.height))
        throw EngineError("camera frame: the planes filled have no luma of the frame's size");
    _format = _planes.layout == PlaneLayout::Nv12 ? Format::Nv12 : Format::I420;
    _width = _planes.width, _height = _planes.height;
    _number = number, _seconds = seconds;
    ++_serial;
}

void CameraFrame::Show(const Image& picture, int64_t number, double seconds) {
    _picture = picture;
    LumaOfRgba(_picture, _stillLuma);
    _format = Format::Rgba;
    _width = picture.width, _height = picture.height;
    _number = number, _seconds = seconds;
    ++_serial;
}

LumaView CameraFrame::luma() const {
    if (_format == Format::None) return {};
    const Plane& y = planar() ? _planes.luma : _stillLuma;
    return LumaView{y.data.data(), y.width, y.height, ptrdiff_t(y.width),
                    planar() ? _planes.fullRange : true};
}

void LumaOfRgba(const Image& picture, Plane& luma) {
    if (luma.width != picture.width || luma.height != picture.height || luma.channels != 1)
        luma = Plane(picture.width, picture.height, 1);
    // OpenCV's RGB to grey for 8-bit pixels: 0.299, 0.587 and 0.114 as
    // multiples of 2^-15, half added before the shift.
    constexpr uint32_t R = 9798, G = 19235, B = 3735, SHIFT = 15;
    const size_t n = size_t(picture.width) * size_t(picture.height);
    const uint8_t* p = picture.rgba.data();
    uint8_t* out = luma.data.data();
    // The weights add up to 32768, so grey keeps its value and white stays 255 without overflow;
    // pure red gives (255 * 9798 + 16384) >> 15 = 76.
    for (size_t i = 0; i < n; ++i, p += 4)
        out[i] = uint8_t((p[0] * R + p[1] * G + p[2] * B + (1u << (SHIFT - 1))) >> SHIFT);
}

}  // namespace engine

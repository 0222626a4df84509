#pragma once
// A camera frame as a video encoder takes it (a live run's recording): NV12
// planes (luma, then U and V interleaved) in BT.601 and limited range, of the
// frame's even part (x264 wants even sizes: an odd camera loses its last
// column or row). A video's or a camera's planes are mostly that already and
// only have their chroma interleaved; a full-range camera (MJPEG webcams)
// has its samples brought into the limited range, a BT.709 video its samples
// to BT.601's matrix, and an RGBA still is converted. Nothing is converted
// for the tracker or the window: this is the recording's own copy.
#include "platform/render/camera_frame.h"
#include "platform/render/planar_image.h"

namespace engine {

struct RecordedPlanes {
    Nv12View view() const;
    Plane luma, chroma;  // chroma: two channels, U then V
};

// `frame`'s picture into `out` (its planes reused when the size stays); an
// empty frame leaves `out` empty.
void RecordPlanes(const CameraFrame& frame, RecordedPlanes& out);

}  // namespace engine

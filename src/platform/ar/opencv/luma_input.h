#pragma once
// The image tracker's frame input: the camera frame's luma plane, as the
// decoder gave it, read through a cv::Mat header over it. The tracker keeps
// the last frame for its optical flow while the plane's owner moves on, so
// the frame is copied once into memory of the tracker's own; a limited-range
// plane (16-235, as video is coded) is stretched to 0-255 in the same pass,
// which is the grey of the RGB picture (the chroma terms cancel in the grey's
// weights), so a video frame and its RGB picture track alike.
#include <opencv2/core.hpp>

#include "platform/render/camera_frame.h"

namespace engine::ar {

// A grey picture of the tracker's own from `luma`.
cv::Mat TrackerGrey(const LumaView& luma);

}  // namespace engine::ar

#pragma once
// Geometry of a flat picture seen by a pinhole camera: where its corners fall
// under a homography, and its pose from those corners (IPPE, the solution for
// a plane) in the AR camera's frame (camera at the origin looking along +z, y
// up; the picture in its local x-y plane facing -z, top along +y).
#include <array>
#include <opencv2/core.hpp>

#include "platform/ar/camera_intrinsics.h"
#include "platform/ar/tracking_status.h"

namespace engine::ar {

using Corners = std::array<cv::Point2f, 4>;  // top-left, top-right, bottom-right, bottom-left

Corners ProjectCorners(const cv::Mat& homography, cv::Size picture);
// False when the corners do not make a convex quadrilateral of some size.
bool PlausibleQuad(const Corners& c);
// The share (0-1) of a convex outline's area inside a frame of `frame` pixels.
double ShareInFrame(const Corners& c, cv::Size frame);
// The pose of a picture of width x height metres whose corners lie at `c`
// pixels of a picture seen with `camera` (resolved intrinsics).
//
// Seen nearly square-on, a plane has two poses that fit its corners within a
// fraction of a pixel (tilted a little towards or away from the camera about
// the same axis): a few tenths of a pixel of noise swap them, and the content
// on the picture rocks by a degree or more. Given `near` (the last pose),
// the one nearer it is kept while it fits within AMBIGUOUS_PIXELS of the
// best; a wider margin would hold a wrong pose longer and let it jump
// further when it goes.
Pose PoseFromCorners(const Corners& c, float width, float height, const CameraIntrinsics& camera,
                     const Pose* near = nullptr);
inline constexpr double AMBIGUOUS_PIXELS = 0.4;  // root mean square over the corners
// The corners of such a picture at `pose`, in pixels.
Corners CornersOfPose(const Pose& pose, float width, float height, const CameraIntrinsics& camera);

}  // namespace engine::ar

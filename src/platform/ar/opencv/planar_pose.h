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
// The pose of a picture of width x height metres whose corners lie at `c`
// pixels of a picture seen with `camera` (resolved intrinsics).
Pose PoseFromCorners(const Corners& c, float width, float height, const CameraIntrinsics& camera);
// The corners of such a picture at `pose`, in pixels.
Corners CornersOfPose(const Pose& pose, float width, float height, const CameraIntrinsics& camera);

}  // namespace engine::ar

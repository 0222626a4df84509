/*
 * Moves a flat picture's outline between a homography, an image quadrilateral and a metric pose.
 * ProjectCorners turns a homography into four image points, PlausibleQuad and ShareInFrame judge
 * such an outline, and PoseFromCorners solves a pose from one, which CornersOfPose projects back
 * to pixels. All of them rely on the corner order of Corners. Nothing is kept between calls: the
 * previous pose, where it matters, comes in as an argument.
 */
#include "platform/ar/opencv/planar_pose.h"

#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace engine::ar {

namespace {

// The picture's corners in its own frame, y up (the engine's sense).
std::array<glm::vec3, 4> ModelCorners(float width, float height) {
    const float x = width * 0.5f, y = height * 0.5f;
    // The order must stay that of Corners, since the pose solver pairs model and image points by
    // index.
    return {glm::vec3(-x, y, 0), glm::vec3(x, y, 0), glm::vec3(x, -y, 0), glm::vec3(-x, -y, 0)};
}

}  // namespace

Corners ProjectCorners(const cv::Mat& h, cv::Size picture) {
    const std::vector<cv::Point2f> in{{0, 0},
                                      {float(picture.width), 0},
                                      {float(picture.width), float(picture.height)},
                                      {0, float(picture.height)}};
    std::vector<cv::Point2f> out;
    cv::perspectiveTransform(in, out, h);
    return {out[0], out[1], out[2], out[3]};
}

bool PlausibleQuad(const Corners& c) {
    double sign = 0;
    // In a convex outline the cross product of each side with the next keeps one sign all the way
    // round. A change of sign means a dent or crossing sides, and zero means corners in line or on
    // top of each other.
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = c[size_t((i + 1) % 4)] - c[size_t(i)],
                          b = c[size_t((i + 2) % 4)] - c[size_t((i + 1) % 4)];
        const double cross = double(a.x) * b.y - double(a.y) * b.x;
        if (!std::isfinite(cross) || cross == 0 || (sign != 0 && (cross > 0) != (sign > 0)))
            return false;
        sign = cross;
    }
    std::vector<cv::Point2f> poly(c.begin(), c.end());
    // The limit is in square pixels and strict: a 10 by 10 outline is refused, an 11 by 10 one
    // passes.
    return cv::contourArea(poly) > 100;
}

double ShareInFrame(const Corners& c, cv::Size frame) {
    const std::vector<cv::Point2f> outline(c.begin(), c.end());
    const std::vector<cv::Point2f> inside{{0, 0},
                                          {float(frame.width), 0},
                                          {float(frame.width), float(frame.height)},
                                          {0, float(frame.height)}};
    std::vector<cv::Point2f> shared;
    const double area = cv::contourArea(outline);
    // An outline without area gives 0 instead of a division by zero. A 200 by 100 outline half out
    // of the frame gives 10000 / 20000 = 0.5.
    return area > 0 ? cv::intersectConvexConvex(outline, inside, shared) / area : 0.0;
}

namespace {

// The engine's pose of OpenCV's camera-frame rotation and translation.
Pose EnginePose(const cv::Vec3d& rvec, const cv::Vec3d& tvec) {
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // S R S with S = diag(1, -1, 1).
    glm::mat3 m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Only the entries with exactly one index on the y axis change sign. The determinant
            // stays 1, so quat_cast still gets a proper rotation.
            const double s = (row == 1 ? -1.0 : 1.0) * (col == 1 ? -1.0 : 1.0);
            // glm indexes by column first, OpenCV by row first.
            m[col][row] = float(s * r(row, col));
        }
    Pose pose;
    pose.position = {float(tvec[0]), float(-tvec[1]), float(tvec[2])};
    pose.rotation = glm::normalize(glm::quat_cast(m));
    return pose;
}

}  // namespace

Pose PoseFromCorners(const Corners& c, float width, float height, const CameraIntrinsics& camera,
                     const Pose* near) {
    // OpenCV's camera looks along +z with y down: flip y of the model and of
    // the result to come to and from the engine's y up.
    std::vector<cv::Point3f> model;
    for (const glm::vec3& p : ModelCorners(width, height)) model.emplace_back(p.x, -p.y, 0.0f);
    const std::vector<cv::Point2f> image(c.begin(), c.end());
    const cv::Matx33d k(camera.focal.x, 0, camera.principal.x, 0, camera.focal.y,
                        camera.principal.y, 0, 0, 1);
    std::vector<cv::Vec3d> rvecs, tvecs;
    std::vector<double> errors;
    cv::solvePnPGeneric(model, image, k, cv::noArray(), rvecs, tvecs, false, cv::SOLVEPNP_IPPE,
                        cv::noArray(), cv::noArray(), errors);
    // The solutions come best first; the second fits almost as well only
    // where the picture is seen nearly square-on and its tilt is ambiguous.
    size_t chosen = 0;
    // With errors of 0.2 and 0.5 pixels the second pose is considered (0.5 is within 0.2 + 0.4);
    // at 0.7 the best one stands, whatever `near` says.
    if (near && rvecs.size() > 1 && errors.size() > 1 &&
        errors[1] <= errors[0] + AMBIGUOUS_PIXELS) {
        const Pose second = EnginePose(rvecs[1], tvecs[1]);
        const Pose first = EnginePose(rvecs[0], tvecs[0]);
        // A quaternion and its negative are the same rotation, hence the absolute values; the
        // larger one means the smaller angle to `near`.
        if (std::abs(glm::dot(second.rotation, near->rotation)) >
            std::abs(glm::dot(first.rotation, near->rotation)))
            chosen = 1;
    }
    return EnginePose(rvecs[chosen], tvecs[chosen]);
}

Corners CornersOfPose(const Pose& pose, float width, float height, const CameraIntrinsics& camera) {
    Corners out;
    const auto model = ModelCorners(width, height);
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec3 p = pose.position + pose.rotation * model[i];
        // Keeps a corner in or behind the camera's plane from dividing by zero or coming out
        // mirrored; it lands far off instead.
        const float z = std::max(p.z, 1e-4f);
        out[i] = {camera.principal.x + camera.focal.x * p.x / z,
                  camera.principal.y - camera.focal.y * p.y / z};
    }
    return out;
}

}  // namespace engine::ar

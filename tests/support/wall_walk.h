#pragma once
// A camera walking in front of a textured wall, for the camera tracker's
// tests and benchmarks: frames drawn with OpenCV by the exact homography of
// each pose, and the true pose of what hangs on the wall.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "platform/ar/camera_intrinsics.h"
#include "platform/ar/tracking_status.h"
#include "support/synthetic_pictures.h"

namespace vztest {

using engine::ar::CameraIntrinsics;
using engine::ar::Pose;

// A camera walking in front of a textured wall (the plane z = 0 of the world,
// y up, seen from z < 0), drawn at 640x480 by the exact homography of each
// pose; optionally a picture hangs on the wall at the origin, the wall
// beyond x = `sparseFrom` metres carries a shape where it would carry twenty,
// and a textured floor (the plane y = `floorY`, in front of the wall) stands
// off the wall's plane.
struct WallWalk {
    static constexpr float PIXELS_PER_METRE = 400, WIDTH = 8, HEIGHT = 5;
    static constexpr float PICTURE_WIDTH = 0.5f;
    cv::Mat wall, picture;
    std::optional<float> floorY;
    CameraIntrinsics camera = CameraIntrinsics{}.Resolved(640, 480);

    explicit WallWalk(bool withPicture = false, float sparseFrom = WIDTH) {
        cv::RNG rng(5);
        wall = cv::Mat(int(HEIGHT * PIXELS_PER_METRE), int(WIDTH * PIXELS_PER_METRE), CV_8UC3,
                       cv::Scalar(120, 124, 118));
        for (int k = 0; k < 6000; ++k) {
            const cv::Scalar c(rng.uniform(20, 235), rng.uniform(20, 235), rng.uniform(20, 235));
            const cv::Point at(rng.uniform(0, wall.cols), rng.uniform(0, wall.rows));
            const int r = rng.uniform(4, 30);
            if (float(at.x) / PIXELS_PER_METRE - WIDTH * 0.5f > sparseFrom && k % 20) continue;
            if (k % 2)
                cv::circle(wall, at, r, c, cv::FILLED, cv::LINE_AA);
            else
                cv::rectangle(wall, at, at + cv::Point(r, r * 2 / 3), c, cv::FILLED);
        }
        cv::GaussianBlur(wall, wall, {0, 0}, 1.0);
        if (withPicture) picture = vztest::CollagePicture(11);
    }

    // Frame pixels (y down) of the wall's points (x, y, 0), metres.
    cv::Matx33d PlaneToFrame(const Pose& cameraInWorld) const {
        const glm::mat3 toCamera = glm::mat3_cast(glm::inverse(cameraInWorld.rotation));
        const glm::vec3 a = toCamera[0], b = toCamera[1], t = -(toCamera * cameraInWorld.position);
        const cv::Matx33d k(camera.focal.x, 0, camera.principal.x, 0, -camera.focal.y,
                            camera.principal.y, 0, 0, 1);
        return k * cv::Matx33d(a.x, b.x, t.x, a.y, b.y, t.y, a.z, b.z, t.z);
    }

    cv::Mat Frame(const Pose& cameraInWorld) const {
        const cv::Matx33d plane = PlaneToFrame(cameraInWorld);
        const double m = 1.0 / PIXELS_PER_METRE;
        const cv::Matx33d texture(m, 0, -WIDTH * 0.5, 0, -m, HEIGHT * 0.5, 0, 0, 1);
        cv::Mat frame;
        cv::warpPerspective(wall, frame, cv::Mat(plane * texture), {640, 480}, cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(90, 90, 90));
        if (floorY) DrawFloor(cameraInWorld, frame);
        if (!picture.empty()) {
            const double s = PICTURE_WIDTH / picture.cols;
            const cv::Matx33d onWall(s, 0, -PICTURE_WIDTH * 0.5, 0, -s, PICTURE_WIDTH * 0.5, 0, 0,
                                     1);
            cv::warpPerspective(picture, frame, cv::Mat(plane * onWall), {640, 480}, cv::INTER_AREA,
                                cv::BORDER_TRANSPARENT);
        }
        return frame;
    }

    // The floor where it is nearer than the wall along a pixel's ray: the
    // wall's texture again, laid on the plane y = floorY (x across, z along).
    void DrawFloor(const Pose& cameraInWorld, cv::Mat& frame) const {
        const glm::mat3 toCamera = glm::mat3_cast(glm::inverse(cameraInWorld.rotation));
        const glm::vec3 a = toCamera[0], b = toCamera[2];
        const glm::vec3 t = toCamera * (glm::vec3(0, *floorY, 0) - cameraInWorld.position);
        const cv::Matx33d k(camera.focal.x, 0, camera.principal.x, 0, -camera.focal.y,
                            camera.principal.y, 0, 0, 1);
        const cv::Matx33d plane = k * cv::Matx33d(a.x, b.x, t.x, a.y, b.y, t.y, a.z, b.z, t.z);
        const double m = 1.0 / PIXELS_PER_METRE;
        const cv::Matx33d texture(m, 0, -WIDTH * 0.5, 0, m, -HEIGHT, 0, 0, 1);
        cv::Mat floor;
        cv::warpPerspective(wall, floor, cv::Mat(plane * texture), frame.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(90, 90, 90));
        const glm::mat3 toWorld = glm::mat3_cast(cameraInWorld.rotation);
        const glm::vec3 c = cameraInWorld.position;
        for (int v = 0; v < frame.rows; ++v)
            for (int u = 0; u < frame.cols; ++u) {
                const glm::vec3 d =
                    toWorld * glm::vec3((float(u) - camera.principal.x) / camera.focal.x,
                                        -(float(v) - camera.principal.y) / camera.focal.y, 1);
                const float onFloor = (*floorY - c.y) / d.y, onWall = -c.z / d.z;
                if (onFloor > 0 && (!(onWall > 0) || onFloor < onWall))
                    frame.at<cv::Vec3b>(v, u) = floor.at<cv::Vec3b>(v, u);
            }
    }

    // A picture's pose in the camera's frame, the picture standing at
    // `onWall` (its centre, on the wall, facing the camera).
    static Pose InCamera(const Pose& cameraInWorld, glm::vec3 onWall = glm::vec3(0)) {
        const glm::quat inv = glm::inverse(cameraInWorld.rotation);
        return {inv * (onWall - cameraInWorld.position), glm::normalize(inv)};
    }
};

// A camera at `position` in the wall's world, turned by yaw, then pitch.
inline Pose Camera(glm::vec3 position, float yawDegrees = 0, float pitchDegrees = 0) {
    return {position, glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
                          glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1, 0, 0))};
}

}  // namespace vztest

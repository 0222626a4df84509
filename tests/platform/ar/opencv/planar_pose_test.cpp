#include "platform/ar/opencv/planar_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace {

using engine::ar::Pose;

// The tilt about x, in degrees, of a pose with no other turn.
float TiltOf(const Pose& p) {
    return glm::degrees(glm::pitch(p.rotation));
}

Pose Tilted(float degrees) {
    Pose p;
    p.position = {0, 0, 1.75f};
    p.rotation = glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0));
    return p;
}

// Seen nearly square-on, the pose tilted the other way fits the corners
// almost as well; given the last pose, the one nearer it is kept, so that
// noise on the corners does not rock the content between the two. Seen
// further from square-on, the other pose fits worse and the last pose
// changes nothing.
TEST(PlanarPose, KeepsTheNearerOfTwoFittingPoses) {
    const engine::ar::CameraIntrinsics camera = engine::ar::CameraIntrinsics{}.Resolved(540, 960);
    struct Case {
        float tilt;       // degrees, the pose the corners come from
        bool nearMirror;  // the last pose is tilted the other way
        float expected;   // degrees
    };
    // (0.6 m at 1.75 m in a 540x960 frame: the other pose fits 0.3 px worse
    // at half a degree, 0.6 px at 1, 21 px at 35.)
    for (const Case& c : {Case{0.5f, false, 0.5f}, Case{0.5f, true, -0.5f}, Case{-0.5f, true, 0.5f},
                          Case{1, true, 1}, Case{35, true, 35}}) {
        SCOPED_TRACE(testing::Message() << "tilt " << c.tilt << (c.nearMirror ? ", mirror" : ""));
        const engine::ar::Corners corners =
            engine::ar::CornersOfPose(Tilted(c.tilt), 0.6f, 0.6f, camera);
        const Pose last = Tilted(c.nearMirror ? -c.tilt : c.tilt);
        const Pose out = engine::ar::PoseFromCorners(corners, 0.6f, 0.6f, camera, &last);
        EXPECT_NEAR(TiltOf(out), c.expected, 0.1);
        EXPECT_NEAR(out.position.z, 1.75f, 0.02f);
        // Without a last pose: the best fit.
        EXPECT_NEAR(TiltOf(engine::ar::PoseFromCorners(corners, 0.6f, 0.6f, camera)), c.tilt, 0.1);
    }
}

}  // namespace

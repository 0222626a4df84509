#include "platform/ar/opencv/extended_tracking.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ar/opencv/planar_pose.h"
#include "support/synthetic_pictures.h"
#include "support/wall_walk.h"

namespace {

using namespace engine::ar;
using vztest::Camera;
using vztest::WallWalk;

double Farthest(const Corners& a, const Corners& b) {
    double worst = 0;
    for (size_t k = 0; k < 4; ++k) worst = std::max(worst, cv::norm(a[k] - b[k]));
    return worst;
}

// A picture found again where the camera's motion did not put it (here: seen
// 20 cm aside of its place in the map, as when the map went wrong while the
// camera was weak). Found while it was extended tracked, its content was shown
// where the motion carried it: it glides from there to where it is seen. Found
// while it was limited, no content was shown: gliding from the motion's pose
// would show a pose known to be wrong for a score of frames, so it is shown
// where it is seen at once.
TEST(ExtendedTracking, APictureFoundAgainStartsFromWhereItWasShown) {
    const WallWalk walk(true, 1.0f);  // a busy wall, sparse beyond 1 m: the camera turns weak
    TargetDatabase database;
    database.Add("collage", vztest::Grey(walk.picture), WallWalk::PICTURE_WIDTH);
    database.Build();
    const TargetPicture& picture = database[0];
    const auto x = [](int i) { return i < 4 ? 0.0f : std::min(2.4f, 0.1f * float(i - 4)); };
    struct Case {
        const char* name;
        TrackingStatus foundFrom;  // the status the picture is found again from
        bool shownWhereSeen;
    };
    for (const Case c : {Case{"extended tracked", TrackingStatus::ExtendedTracked, false},
                         Case{"limited", TrackingStatus::Limited, true}}) {
        SCOPED_TRACE(c.name);
        ExtendedTracking extended;
        std::vector<TargetObservation> observations(1);
        TargetObservation& o = observations[0];
        std::optional<Pose> last;
        bool found = false;
        for (int i = 0; i < 50 && !found; ++i) {
            const Pose camera = Camera({x(i), 0, -1.1f});
            const bool inView = i < 6;
            // Found again on the first frame the picture is carried with the
            // status asked for.
            found = !inView && o.status == c.foundFrom;
            if (inView || found) {
                o.status = i == 0 ? TrackingStatus::Detected : TrackingStatus::Tracked;
                o.pose = WallWalk::InCamera(camera, found ? glm::vec3(0.2f, 0, 0) : glm::vec3(0));
                last = o.pose;
            } else {
                o.status = TrackingStatus::ExtendedTracked;  // the image tracker's last pose
                o.pose = last;
            }
            const Pose seen = *o.pose;
            extended.Apply(vztest::Grey(walk.Frame(camera)), walk.camera, true, database,
                           observations);
            if (!found) continue;
            ASSERT_EQ(o.status, TrackingStatus::Tracked);
            ASSERT_TRUE(o.pose);
            const double off = Farthest(
                CornersOfPose(*o.pose, picture.widthMetres, picture.heightMetres, walk.camera),
                CornersOfPose(seen, picture.widthMetres, picture.heightMetres, walk.camera));
            if (c.shownWhereSeen)
                EXPECT_LT(off, 0.01) << "frame " << i;
            else
                EXPECT_GT(off, 10.0) << "frame " << i;
        }
        EXPECT_TRUE(found) << "never " << StatusName(c.foundFrom);
    }
}

}  // namespace

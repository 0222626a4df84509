#include "platform/ar/opencv/window_refinement.h"

#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>

namespace {

using engine::ar::RefinedKeyframe;
using engine::ar::RefineWindow;

const cv::Matx33d K(415, 0, 320, 0, 415, 240, 0, 0, 1);

// A camera 1.2 m in front of the wall (z = 0, seen from z < 0), `x` metres
// along it and turned `yaw` degrees about its vertical axis.
RefinedKeyframe Camera(double x, double yaw) {
    cv::Matx33d turn;
    cv::Rodrigues(cv::Vec3d(0, yaw * CV_PI / 180, 0), turn);
    RefinedKeyframe f;
    f.r = turn.t();
    f.t = -(f.r * cv::Vec3d(x, 0, -1.2));
    return f;
}

cv::Point2f Pixel(const RefinedKeyframe& f, const cv::Vec3d& x) {
    const cv::Vec3d c = K * (f.r * x + f.t);
    return {float(c[0] / c[2]), float(c[1] / c[2])};
}

bool InView(cv::Point2f p) {
    return p.x >= 0 && p.y >= 0 && p.x < 640 && p.y < 480;
}

double Degrees(const cv::Matx33d& a, const cv::Matx33d& b) {
    cv::Vec3d w;
    cv::Rodrigues(a * b.t(), w);
    return cv::norm(w) * 180 / CV_PI;
}

struct Window {
    std::vector<RefinedKeyframe> truth, start;
    std::map<int, cv::Point2d> truePoints, startPoints;
};

// Three keyframes stepping along the wall and turning, the first two seeing
// a 0.3 m picture at the origin; the first keyframe's pose a degree and a
// half off in its turn (what a picture's own pose leaves), the others and
// the points placed from it.
Window Walk() {
    Window w;
    w.truth = {Camera(0, 0), Camera(0.3, 10), Camera(0.6, 25)};
    cv::RNG rng(7);
    for (int id = 0; id < 400; ++id)
        w.truePoints[id] = {rng.uniform(-1.0, 2.5), rng.uniform(-1.0, 1.0)};
    const double h = 0.15;
    for (size_t i = 0; i < w.truth.size(); ++i) {
        RefinedKeyframe& f = w.truth[i];
        for (const auto& [id, p] : w.truePoints) {
            const cv::Point2f seen = Pixel(f, {p.x, p.y, 0});
            if (InView(seen))
                f.points.push_back(
                    {id, seen + cv::Point2f(float(rng.gaussian(0.3)), float(rng.gaussian(0.3)))});
        }
        if (i < 2)
            for (const cv::Vec3d& c : {cv::Vec3d(-h, -h, 0), cv::Vec3d(h, -h, 0),
                                       cv::Vec3d(h, h, 0), cv::Vec3d(-h, h, 0)}) {
                f.knownWorld.emplace_back(float(c[0]), float(c[1]), 0.0f);
                f.knownPixels.push_back(Pixel(f, c));
            }
    }
    w.start = w.truth;
    cv::Matx33d off;
    cv::Rodrigues(cv::Vec3d(0, 1.5 * CV_PI / 180, 0), off);
    for (RefinedKeyframe& f : w.start) {
        f.r = off * f.r;
        f.t = f.t + cv::Vec3d(0.03, 0, 0);
    }
    // Each point where the first keyframe that saw it puts it on the plane.
    for (const auto& [id, p] : w.truePoints) {
        for (size_t i = 0; i < w.truth.size() && !w.startPoints.count(id); ++i)
            for (const RefinedKeyframe::Seen& s : w.truth[i].points)
                if (s.point == id) {
                    const RefinedKeyframe& f = w.start[i];
                    const cv::Vec3d ray = f.r.t() * (K.inv() * cv::Vec3d(s.pixel.x, s.pixel.y, 1));
                    const cv::Vec3d centre = -(f.r.t() * f.t);
                    const double along = -centre[2] / ray[2];
                    w.startPoints[id] = {centre[0] + along * ray[0], centre[1] + along * ray[1]};
                    break;
                }
    }
    return w;
}

// Every keyframe of the window within `degrees` and 5 mm of the truth.
void ExpectPosesNear(const Window& w, double degrees) {
    for (size_t i = 0; i < w.truth.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(Degrees(w.start[i].r, w.truth[i].r), degrees);
        const cv::Vec3d centre = -(w.start[i].r.t() * w.start[i].t);
        const cv::Vec3d truth = -(w.truth[i].r.t() * w.truth[i].t);
        EXPECT_LT(cv::norm(centre - truth), 0.005);
    }
}

// Points seen from keyframes apart, with the picture's corners, undo the turn
// a picture's pose alone leaves: every pose ends within a tenth of a degree
// and 5 mm, and the points within 5 mm.
TEST(WindowRefinement, BringsTheWindowToTheGeometryTheViewsAgreeOn) {
    Window w = Walk();
    ASSERT_GT(Degrees(w.start[2].r, w.truth[2].r), 1.4);
    ASSERT_TRUE(RefineWindow(w.start, w.startPoints, K, 10));
    ExpectPosesNear(w, 0.1);
    // Points seen by one keyframe alone stay where it put them.
    std::map<int, int> sights;
    for (const RefinedKeyframe& f : w.start)
        for (const RefinedKeyframe::Seen& s : f.points) ++sights[s.point];
    int shared = 0, far = 0;
    for (const auto& [id, n] : sights)
        if (n >= 2) {
            ++shared;
            far += cv::norm(w.startPoints.at(id) - w.truePoints.at(id)) > 0.005;
        }
    EXPECT_GT(shared, 100);
    EXPECT_LT(far, shared / 50);
}

// Points standing out from the wall (a post, a sign before it), triangulated
// 10 % off along the first keyframe's ray, settle on where all three
// keyframes see them: within 1 cm, the poses as the wall's points alone
// bring them, within 0.2 degrees and 5 mm (a point left on its first two
// sights stays 10 % off).
TEST(WindowRefinement, PointsOffThePlaneSettleOnWhereEveryKeyframeSeesThem) {
    Window w = Walk();
    cv::RNG rng(11);
    std::map<int, cv::Point3d> trueFree, startFree;
    for (int id = 1000; id < 1600; ++id) {
        const cv::Vec3d x(rng.uniform(0.0, 1.0), rng.uniform(-0.3, 0.3), rng.uniform(-0.5, -0.1));
        std::vector<std::pair<size_t, cv::Point2f>> seen;
        for (size_t i = 0; i < w.truth.size(); ++i)
            if (const cv::Point2f p = Pixel(w.truth[i], x); InView(p)) seen.emplace_back(i, p);
        if (seen.size() < 3) continue;
        trueFree[id] = {x[0], x[1], x[2]};
        for (const auto& [i, p] : seen) {
            const cv::Point2f noise(float(rng.gaussian(0.3)), float(rng.gaussian(0.3)));
            w.start[i].points.push_back({id, p + noise});
        }
        const RefinedKeyframe& f = w.start[0];
        const cv::Vec3d centre = -(f.r.t() * f.t);
        const cv::Vec3d off = centre + (x - centre) * (rng.uniform(0, 2) ? 1.1 : 0.9);
        startFree[id] = {off[0], off[1], off[2]};
    }
    ASSERT_GT(trueFree.size(), 60u);
    ASSERT_TRUE(RefineWindow(w.start, w.startPoints, startFree, K, 10));
    ExpectPosesNear(w, 0.2);
    int far = 0;
    for (const auto& [id, x] : trueFree) far += cv::norm(startFree.at(id) - x) > 0.01;
    EXPECT_LT(far, int(trueFree.size()) / 20) << far << " of " << trueFree.size();
}

// Nothing to hold the window in place (no keyframe fixed, no picture seen):
// the solve refuses and moves nothing. One keyframe fixed holds it, and
// points followed wrongly (one sight in 10 thrown far) do not pull the
// rest away.
TEST(WindowRefinement, NeedsAFootingAndShrugsOffWrongSights) {
    Window w = Walk();
    for (RefinedKeyframe& f : w.start) {
        f.knownWorld.clear();
        f.knownPixels.clear();
    }
    const std::vector<RefinedKeyframe> before = w.start;
    EXPECT_FALSE(RefineWindow(w.start, w.startPoints, K));
    EXPECT_EQ(w.start[1].t, before[1].t);

    // From the truth, the first keyframe fixed, the others nudged.
    Window held = Walk();
    held.start = held.truth;
    held.startPoints = held.truePoints;
    held.start[0].fixed = true;
    held.start[1].t += cv::Vec3d(0.02, 0.01, 0);
    held.start[2].t += cv::Vec3d(-0.02, 0, 0.01);
    cv::RNG rng(3);
    for (RefinedKeyframe& f : held.start)
        for (RefinedKeyframe::Seen& s : f.points)
            if (rng.uniform(0, 10) == 0) s.pixel += cv::Point2f(40, -25);
    ASSERT_TRUE(RefineWindow(held.start, held.startPoints, K, 30));
    for (size_t i = 1; i < 3; ++i) {
        const cv::Vec3d centre = -(held.start[i].r.t() * held.start[i].t);
        const cv::Vec3d truth = -(held.truth[i].r.t() * held.truth[i].t);
        EXPECT_LT(cv::norm(centre - truth), 0.005) << i;
        EXPECT_LT(Degrees(held.start[i].r, held.truth[i].r), 0.1) << i;
    }
}

}  // namespace

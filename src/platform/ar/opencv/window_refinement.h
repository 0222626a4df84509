#pragma once
// The camera tracker's windowed refinement (a bundle adjustment over its last
// keyframes): the keyframes' camera poses and the map's points moved together
// so that every point lands where each keyframe saw it.
//
// One picture's pose fixes the camera well in distance and poorly in its
// turn: a picture a third of a metre wide a metre away, seen square-on, puts
// the camera a degree or two off (a tilt of its plane traded for a slide),
// and every point placed from that pose inherits it. Points seen from
// keyframes apart (the camera has moved) tell the tilt: refined together
// with the pictures' corners (known points of the world, which fix its place
// and scale), the map and the poses settle on the geometry all the views agree
// on.
//
// Points lie on the map's plane (z = 0 of the world): two unknowns each; or
// anywhere (points off the plane, triangulated from two sights): three. The
// solve is Levenberg-Marquardt with the points eliminated (the Schur
// complement: a 6-per-keyframe system) and a Huber loss for the points that
// were followed wrongly. A point off the plane seen from keyframes apart
// settles on where all of them see it, not on its first two sights.
#include <map>
#include <opencv2/core.hpp>
#include <vector>

namespace engine::ar {

struct RefinedKeyframe {
    cv::Matx33d r = cv::Matx33d::eye();  // world to camera (OpenCV's: y down)
    cv::Vec3d t{0, 0, 0};
    bool fixed = false;  // not moved (its pose is the window's footing)
    struct Seen {
        int point = 0;  // a key of the points
        cv::Point2f pixel;
    };
    std::vector<Seen> points;
    // Known points of the world seen in this keyframe (a picture's corners).
    std::vector<cv::Point3f> knownWorld;
    std::vector<cv::Point2f> knownPixels;
};

// Refines `keyframes`' poses (those not fixed) and `points` (x, y on the
// plane z = 0) in place. Points seen by fewer than two keyframes stay
// as they are. False (nothing changed) when the solve does not improve the
// fit or nothing fixes the window's place (no keyframe fixed, no known point).
bool RefineWindow(std::vector<RefinedKeyframe>& keyframes, std::map<int, cv::Point2d>& points,
                  const cv::Matx33d& k, int iterations = 5);
// The same with `freePoints` (x, y, z anywhere) refined too; a key is in one
// of the two maps.
bool RefineWindow(std::vector<RefinedKeyframe>& keyframes, std::map<int, cv::Point2d>& points,
                  std::map<int, cv::Point3d>& freePoints, const cv::Matx33d& k, int iterations = 5);

}  // namespace engine::ar

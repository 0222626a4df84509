#include "platform/ar/opencv/camera_tracker.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace engine::ar {

namespace {

// A point followed there and back that returns further than this from where
// it started is not the same point (an occlusion, a repeated pattern).
constexpr float ROUND_TRIP_PIXELS = 1.0f;
// Inliers of the pose solve lie within this of their projection.
constexpr float INLIER_PIXELS = 2.0f;
// New corners keep this far from each other and from the points followed.
constexpr int SPACING_PIXELS = 12;
// A keyframe once the camera has moved this far from the last (metres): the
// view's new parts get points before the old ones have all left it.
constexpr double KEYFRAME_METRES = 0.15;
constexpr int KEYFRAME_FRAMES = 5, FEW_ADDED = 10;
// Points further than this along their ray, or met at a grazing angle, sit
// on a few pixels of a far wall: their position is too uncertain to use.
constexpr double FARTHEST_METRES = 12, GRAZING_COSINE = 0.15;

// OpenCV's camera looks along +z with y down, the engine's with y up: the
// same frame with y flipped (S = diag(1, -1, 1) on both sides).
void ToOpenCv(const Pose& p, cv::Matx33d& r, cv::Vec3d& t) {
    const glm::mat3 m = glm::mat3_cast(p.rotation);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r(row, col) = (row == 1 ? -1.0 : 1.0) * (col == 1 ? -1.0 : 1.0) * m[col][row];
    t = {p.position.x, -p.position.y, p.position.z};
}

Pose ToEngine(const cv::Matx33d& r, const cv::Vec3d& t) {
    glm::mat3 m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m[col][row] = float((row == 1 ? -1.0 : 1.0) * (col == 1 ? -1.0 : 1.0) * r(row, col));
    Pose p;
    p.position = {float(t[0]), float(-t[1]), float(t[2])};
    p.rotation = glm::normalize(glm::quat_cast(m));
    return p;
}

cv::Matx33d Intrinsics(const CameraIntrinsics& c) {
    return {c.focal.x, 0, c.principal.x, 0, c.focal.y, c.principal.y, 0, 0, 1};
}

}  // namespace

void CameraTracker::Reset() {
    _mapped = false;
    _sinceKeyframe = KEYFRAME_FRAMES;
    _lost = false;
    _keyframes.clear();
    _movedByMotion = false;
    _pictures.clear();
    _world.clear();
    _pixels.clear();
    _ids.clear();
    _window.clear();
    _windowPoints.clear();
    _quality = Quality::Lost;
    _inliers = 0;
}

void CameraTracker::Track(const cv::Mat& gray, const CameraIntrinsics& camera,
                          const std::vector<struct Anchor>& anchors) {
    const cv::Matx33d k = Intrinsics(camera);
    if (!_previous.empty() && _previous.size() != gray.size()) Reset();
    _movedByMotion = false;
    if (_mapped && !_lost && !_previous.empty() && !FollowPoints(gray, k)) {
        // Too few points agree on a pose: the camera's place is unknown, and
        // so is every picture's that is out of view, until it is found again.
        Lose();
    }
    // Lost, a picture the map does not hold starts it over.
    if (_lost) {
        bool known = false;
        for (const struct Anchor& a : anchors) known = known || _pictures.count(a.target);
        if (!anchors.empty() && !known) Reset();
    }
    Fix(anchors, k);
    if (_lost && !Relocalise(gray, k)) {
        _previous = gray;
        return;
    }
    if (_mapped) Refill(gray, k);
    _previous = gray;
}

void CameraTracker::Lose() {
    _lost = true;
    _sinceKeyframe = KEYFRAME_FRAMES;
    _world.clear();
    _pixels.clear();
    _ids.clear();
    _window.clear();
    _windowPoints.clear();
    _quality = Quality::Lost;
    _inliers = 0;
}

bool CameraTracker::Relocalise(const cv::Mat& gray, const cv::Matx33d& k) {
    if (_keyframes.empty()) return false;
    const cv::Ptr<cv::ORB> orb = cv::ORB::create(1000);
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
    orb->detectAndCompute(gray, cv::noArray(), points, descriptors);
    if (descriptors.empty()) return false;
    std::vector<cv::Point3f> world;
    std::vector<cv::Point2f> pixels;
    const cv::BFMatcher matcher(cv::NORM_HAMMING);
    for (const Keyframe& kf : _keyframes) {
        std::vector<std::vector<cv::DMatch>> pairs;
        matcher.knnMatch(descriptors, kf.descriptors, pairs, 2);
        for (const std::vector<cv::DMatch>& m : pairs)
            if (m.size() == 2 && m[0].distance < 0.75f * m[1].distance && m[0].distance < 64) {
                world.push_back(kf.world[size_t(m[0].trainIdx)]);
                pixels.push_back(points[size_t(m[0].queryIdx)].pt);
            }
    }
    if (world.size() < size_t(RELOCALISED_INLIERS) ||
        !Solve(world, pixels, {}, k, false, RELOCALISED_INLIERS))
        return false;
    _lost = false;
    return true;
}

void CameraTracker::KeepKeyframe(const cv::Mat& gray, const cv::Matx33d& k) {
    // The keyframe's own ORB features, put on the plane as the followed
    // points are: what a lost frame's features are matched against.
    const cv::Ptr<cv::ORB> orb = cv::ORB::create(KEYFRAME_FEATURES);
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
    orb->detectAndCompute(gray, cv::noArray(), points, descriptors);
    Keyframe kf;
    for (size_t i = 0; i < points.size(); ++i)
        if (const std::optional<cv::Point3f> x = OnPlane(points[i].pt, k)) {
            kf.world.push_back(*x);
            kf.descriptors.push_back(descriptors.row(int(i)));
        }
    if (kf.world.empty()) return;
    if (_keyframes.size() == KEYFRAMES) _keyframes.erase(_keyframes.begin());
    _keyframes.push_back(std::move(kf));
}

bool CameraTracker::FollowPoints(const cv::Mat& gray, const cv::Matx33d& k) {
    if (_pixels.size() < size_t(WEAK_INLIERS)) return false;
    std::vector<cv::Point2f> next, back;
    std::vector<uchar> ok, okBack;
    std::vector<float> error;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
    cv::calcOpticalFlowPyrLK(_previous, gray, _pixels, next, ok, error, {21, 21}, 3, stop);
    cv::calcOpticalFlowPyrLK(gray, _previous, next, back, okBack, error, {21, 21}, 3, stop);
    std::vector<cv::Point3f> world;
    std::vector<cv::Point2f> pixels;
    std::vector<int> ids;
    for (size_t i = 0; i < next.size(); ++i) {
        if (!ok[i] || !okBack[i] || cv::norm(back[i] - _pixels[i]) > ROUND_TRIP_PIXELS) continue;
        if (next[i].x < 0 || next[i].y < 0 || next[i].x >= float(gray.cols) ||
            next[i].y >= float(gray.rows))
            continue;
        world.push_back(_world[i]);
        pixels.push_back(next[i]);
        ids.push_back(_ids[i]);
    }
    _inliers = 0;
    if (world.size() < size_t(WEAK_INLIERS)) return false;
    if (!Solve(world, pixels, ids, k, true, WEAK_INLIERS)) return false;
    _byMotion = _camera;
    _movedByMotion = true;
    return true;
}

bool CameraTracker::Solve(const std::vector<cv::Point3f>& world,
                          const std::vector<cv::Point2f>& pixels, const std::vector<int>& ids,
                          const cv::Matx33d& k, bool fromLast, int minInliers) {
    // From the last pose, few iterations find the inliers of a small step;
    // without one (relocalising) the matches are fewer and rougher.
    cv::Mat rvec, tvec;
    if (fromLast) {
        cv::Rodrigues(_camera.r, rvec);
        tvec = cv::Mat(_camera.t).clone();
    }
    std::vector<int> inliers;
    if (!cv::solvePnPRansac(world, pixels, k, cv::noArray(), rvec, tvec, fromLast,
                            fromLast ? 60 : 200, fromLast ? INLIER_PIXELS : 2 * INLIER_PIXELS, 0.99,
                            inliers, fromLast ? cv::SOLVEPNP_ITERATIVE : cv::SOLVEPNP_EPNP) ||
        inliers.size() < size_t(minInliers))
        return false;
    std::vector<cv::Point3f> keptWorld;
    std::vector<cv::Point2f> keptPixels;
    std::vector<int> keptIds;
    for (int i : inliers) {
        keptWorld.push_back(world[size_t(i)]);
        keptPixels.push_back(pixels[size_t(i)]);
        keptIds.push_back(ids.empty() ? _nextId++ : ids[size_t(i)]);
    }
    cv::solvePnPRefineLM(keptWorld, keptPixels, k, cv::noArray(), rvec, tvec);
    cv::Rodrigues(rvec, _camera.r);
    _camera.t = cv::Vec3d(tvec);
    _world = std::move(keptWorld);
    _pixels = std::move(keptPixels);
    _ids = std::move(keptIds);
    _inliers = int(inliers.size());
    _quality = _inliers >= GOOD_INLIERS ? Quality::Good : Quality::Weak;
    return true;
}

void CameraTracker::Fix(const std::vector<struct Anchor>& anchors, const cv::Matx33d& k) {
    // The camera from a picture in the map, the first picture's before others.
    const struct Anchor* fix = nullptr;
    for (const struct Anchor& a : anchors)
        if (_pictures.count(a.target) && (!fix || a.target < fix->target)) fix = &a;
    if (!_mapped && !anchors.empty()) {
        fix = &anchors.front();
        _pictures[fix->target] = Rigid{};
        _mapped = true;
    }
    // Once the map's points have given this frame's pose, the picture's own
    // pose (a degree or two off in its turn, and jittering) does not replace
    // it: its corners join the next keyframe's refinement instead.
    if (fix && !_movedByMotion) {
        _lost = false;
        Rigid seen;
        ToOpenCv(fix->pose, seen.r, seen.t);
        // camera <- picture <- world: the picture's pose times its frame's
        // place in the world's, inverted.
        const Rigid& placed = _pictures[fix->target];
        _camera.r = seen.r * placed.r.t();
        _camera.t = seen.t - _camera.r * placed.t;
        _quality = Quality::Good;
    }
    // Pictures not yet in the map take their place in it from the camera's.
    for (const struct Anchor& a : anchors) {
        if (!_mapped || _pictures.count(a.target)) continue;
        Rigid seen;
        ToOpenCv(a.pose, seen.r, seen.t);
        Rigid placed;
        placed.r = _camera.r.t() * seen.r;
        placed.t = _camera.r.t() * (seen.t - _camera.t);
        _pictures[a.target] = placed;
    }
    _knownWorld.clear();
    _knownPixels.clear();
    for (const struct Anchor& a : anchors) {
        const auto placed = _pictures.find(a.target);
        if (placed == _pictures.end() || a.widthMetres <= 0 || a.heightMetres <= 0) continue;
        Rigid seen;
        ToOpenCv(a.pose, seen.r, seen.t);
        const double x = a.widthMetres * 0.5, y = a.heightMetres * 0.5;
        for (const cv::Vec3d& corner :
             {cv::Vec3d(-x, -y, 0), cv::Vec3d(x, -y, 0), cv::Vec3d(x, y, 0), cv::Vec3d(-x, y, 0)}) {
            const cv::Vec3d w = placed->second.r * corner + placed->second.t;
            const cv::Vec3d c = k * (seen.r * corner + seen.t);
            if (c[2] <= 0) continue;
            _knownWorld.emplace_back(float(w[0]), float(w[1]), float(w[2]));
            _knownPixels.emplace_back(float(c[0] / c[2]), float(c[1] / c[2]));
        }
    }
}

void CameraTracker::Refill(const cv::Mat& gray, const cv::Matx33d& k) {
    const cv::Vec3d centre = -(_camera.r.t() * _camera.t);
    // A view with few corners stays below REFILL_POINTS: once a keyframe
    // found little to add, it is looked at again every KEYFRAME_FRAMES.
    ++_sinceKeyframe;
    if (cv::norm(centre - _keyframeCentre) < KEYFRAME_METRES &&
        (_world.size() >= size_t(REFILL_POINTS) ||
         (_lastAdded < FEW_ADDED && _sinceKeyframe < KEYFRAME_FRAMES)))
        return;
    _sinceKeyframe = 0;
    const size_t before = _world.size();
    // Keyframe: new corners away from the points still followed.
    std::vector<cv::Point2f> corners;
    if (const int wanted = MAX_POINTS - int(_world.size()); wanted > 0) {
        cv::Mat mask(gray.size(), CV_8U, cv::Scalar(255));
        for (const cv::Point2f& p : _pixels) cv::circle(mask, p, SPACING_PIXELS, cv::Scalar(0), -1);
        cv::goodFeaturesToTrack(gray, corners, wanted, 0.01, SPACING_PIXELS, mask, 5);
    }
    for (const cv::Point2f& p : corners)
        if (const std::optional<cv::Point3f> x = OnPlane(p, k)) {
            _world.push_back(*x);
            _pixels.push_back(p);
            _ids.push_back(_nextId++);
        }
    _lastAdded = int(_world.size() - before);
    _keyframeCentre = centre;
    KeepKeyframe(gray, k);
    Refine(k);
}

void CameraTracker::Refine(const cv::Matx33d& k) {
    RefinedKeyframe kf;
    kf.r = _camera.r;
    kf.t = _camera.t;
    for (size_t i = 0; i < _ids.size(); ++i) {
        kf.points.push_back({_ids[i], _pixels[i]});
        _windowPoints.emplace(_ids[i], cv::Point2d(_world[i].x, _world[i].y));
    }
    kf.knownWorld = _knownWorld;
    kf.knownPixels = _knownPixels;
    _window.push_back(std::move(kf));
    if (_window.size() > WINDOW) _window.erase(_window.begin());
    // A picture seen in the window fixes its place; else its oldest keyframe
    // does, as the refinements before left it.
    bool known = false;
    for (RefinedKeyframe& f : _window) {
        f.fixed = false;
        known = known || !f.knownWorld.empty();
    }
    _window.front().fixed = !known;
    if (_window.size() < 2 || !RefineWindow(_window, _windowPoints, k)) return;
    _camera.r = _window.back().r;
    _camera.t = _window.back().t;
    for (size_t i = 0; i < _ids.size(); ++i) {
        const cv::Point2d& p = _windowPoints.at(_ids[i]);
        _world[i] = cv::Point3f(float(p.x), float(p.y), 0.0f);
    }
    // Points no keyframe of the window saw are no longer refined.
    std::map<int, cv::Point2d> kept;
    for (const RefinedKeyframe& f : _window)
        for (const RefinedKeyframe::Seen& seen : f.points)
            kept.emplace(seen.point, _windowPoints.at(seen.point));
    for (int id : _ids) kept.emplace(id, _windowPoints.at(id));
    _windowPoints = std::move(kept);
}

std::optional<cv::Point3f> CameraTracker::OnPlane(cv::Point2f pixel, const cv::Matx33d& k) const {
    // The pixel's ray met with the plane z = 0 of the world.
    const cv::Vec3d centre = -(_camera.r.t() * _camera.t);
    const cv::Vec3d ray = k.inv() * cv::Vec3d(pixel.x, pixel.y, 1);
    const cv::Vec3d dir = _camera.r.t() * ray;
    if (std::abs(dir[2]) < GRAZING_COSINE * cv::norm(dir)) return std::nullopt;
    const double s = -centre[2] / dir[2];
    if (!(s > 0) || s * cv::norm(ray) > FARTHEST_METRES) return std::nullopt;
    const cv::Vec3d x = centre + s * dir;
    return cv::Point3f(float(x[0]), float(x[1]), 0.0f);
}

std::optional<Pose> CameraTracker::CarryFrom(const Rigid& camera, size_t target) const {
    const auto it = _pictures.find(target);
    if (!_mapped || _quality == Quality::Lost || it == _pictures.end()) return std::nullopt;
    return ToEngine(camera.r * it->second.r, camera.r * it->second.t + camera.t);
}

std::optional<Pose> CameraTracker::Carry(size_t target) const {
    return CarryFrom(_camera, target);
}

std::optional<Pose> CameraTracker::CarryByMotion(size_t target) const {
    if (!_movedByMotion) return std::nullopt;
    return CarryFrom(_byMotion, target);
}

}  // namespace engine::ar

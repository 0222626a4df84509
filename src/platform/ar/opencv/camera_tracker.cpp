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
// A candidate is triangulated once its two rays part by this much; one that
// does not agree with both sights by DROPPED_PARALLAX is dropped.
constexpr double PARALLAX_DEGREES = 3, DROPPED_PARALLAX_DEGREES = 12;
// A picture in view whose pose puts its corners further than this from where
// the map's pose puts them sets the camera's pose.
constexpr double ANCHOR_PIXELS = 4;
// A picture's corner joins the refinement as a known point while its pose
// puts it inside the view or no further outside than this share of its size.
constexpr double KNOWN_OUTSIDE = 0.3;
// A relocalised pose counts when its inliers span this share of the view
// across and down, AGREEING_MATCHES of two keyframes' matches or more agree
// with it, and it is within reach (WithinReach).
constexpr float RELOCALISED_SPREAD = 0.25f;
constexpr int AGREEING_MATCHES = 12;
// The optical flow's window and pyramid levels (above the frame's own).
const cv::Size FLOW_WINDOW(21, 21);
constexpr int FLOW_LEVELS = 3;
// The share of the points followed first, to tell a frame that loses the
// camera before following them all.
constexpr size_t SAMPLED = 4;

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
    // Lost, and the map's keyframes and pictures gone with it.
    Lose();
    _lost = false;
    _mapped = false;
    _keyframes.clear();
    _movedByMotion = false;
    _pictures.clear();
    _previousPyramid.clear();
}

void CameraTracker::Track(const cv::Mat& gray, const CameraIntrinsics& camera,
                          const std::vector<struct Anchor>& anchors) {
    const cv::Matx33d k = Intrinsics(camera);
    _view = gray.size();
    Settle();
    if (_previousSize != cv::Size() && _previousSize != gray.size()) Reset();
    _movedByMotion = false;
    bool knownInView = false;
    for (const struct Anchor& a : anchors) knownInView = knownInView || _pictures.count(a.target);
    if (_mapped && !_lost && !_previousPyramid.empty() && !FollowPoints(gray, k) && !knownInView) {
        // Too few points agree on a pose: the camera's place is unknown, and
        // so is every picture's that is out of view, until it is found again.
        // (A picture of the map in view gives the camera's pose instead.)
        // The last keyframe is described first: it is what relocalises.
        if (_pending.due > 0) KeepKeyframe(k);
        Lose();
    }
    // Lost, a picture the map does not hold starts it over.
    if (_lost && !anchors.empty() && !knownInView) Reset();
    Fix(anchors, k);
    if (_lost) ++_lostFrames;
    // A relocalised frame has done a keyframe's work already: the next one
    // adds the new points.
    const bool relocalised = _mapped && _lost && Relocalise(gray, k);
    if (_mapped && !_lost) {
        Triangulate(k);
        if (!relocalised) Refill(gray, k);
    }
    KeepPyramid(gray);
}

void CameraTracker::BuildPyramid(const cv::Mat& gray) {
    if (_pyramidBuilt) return;
    // Copied, not a view of the caller's frame (whose buffer may be reused).
    cv::buildOpticalFlowPyramid(gray, _pyramid, FLOW_WINDOW, FLOW_LEVELS, true,
                                cv::BORDER_REFLECT_101, cv::BORDER_CONSTANT, false);
    _pyramidBuilt = true;
}

void CameraTracker::KeepPyramid(const cv::Mat& gray) {
    // Only a frame the next one follows from needs its pyramid.
    _previousSize = gray.size();
    if (_mapped && !_lost) {
        BuildPyramid(gray);
        std::swap(_previousPyramid, _pyramid);
    } else {
        _previousPyramid.clear();
    }
    _pyramidBuilt = false;
}

void CameraTracker::Settle() {
    // A share of what is left of the last refinement's correction each frame.
    cv::Vec3d turn;
    cv::Rodrigues(_settling.r, turn);
    cv::Rodrigues(turn * SETTLING_KEPT, _settling.r);
    _settling.t *= SETTLING_KEPT;
}

void CameraTracker::Lose() {
    if (!_lost) _lostFrames = 0;
    _lost = true;
    _sinceKeyframe = KEYFRAME_FRAMES;
    _world.clear();
    _pixels.clear();
    _ids.clear();
    _onPlane.clear();
    _candidates.clear();
    _settling = Rigid{};
    _window.clear();
    _windowPoints.clear();
    _windowFree.clear();
    _pending = {};
    _doubtful = false;
    _quality = Quality::Lost;
    _inliers = 0;
}

bool CameraTracker::Relocalise(const cv::Mat& gray, const cv::Matx33d& k) {
    if (_keyframes.empty()) return false;
    const cv::Ptr<cv::ORB> orb = cv::ORB::create(RELOCALISING_FEATURES);
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
    orb->detectAndCompute(gray, cv::noArray(), points, descriptors);
    if (descriptors.empty()) return false;
    // Each feature's match in every keyframe where it is clearly the nearest
    // (what the keyframes' agreement is told from), and the nearest of those
    // (what the pose is solved from: a feature once, not once a keyframe).
    // The newest keyframes first (the camera is most likely near where it
    // was lost): the pose is tried once 2, 4 and all of them are matched, and
    // the first that holds ends the search.
    struct Match {
        size_t keyframe;
        cv::Point3f world;
        cv::Point2f pixel;
    };
    std::vector<Match> matches;
    std::vector<std::pair<float, size_t>> nearest(points.size(), {1e9f, 0});
    const cv::BFMatcher matcher(cv::NORM_HAMMING);
    const Rigid last = _camera;
    for (size_t f = _keyframes.size(); f-- > 0;) {
        const Keyframe& kf = _keyframes[f];
        std::vector<std::vector<cv::DMatch>> pairs;
        matcher.knnMatch(descriptors, kf.descriptors, pairs, 2);
        for (const std::vector<cv::DMatch>& m : pairs)
            if (m.size() == 2 && m[0].distance < 0.75f * m[1].distance && m[0].distance < 64) {
                const size_t q = size_t(m[0].queryIdx);
                if (m[0].distance < nearest[q].first) nearest[q] = {m[0].distance, matches.size()};
                matches.push_back({f, kf.world[size_t(m[0].trainIdx)], points[q].pt});
            }
        const size_t matched = _keyframes.size() - f;
        if (f > 0 && matched != 2 && matched != 4) continue;
        std::vector<cv::Point3f> world;
        std::vector<cv::Point2f> pixels;
        for (const auto& [distance, at] : nearest)
            if (distance < 1e9f) {
                world.push_back(matches[at].world);
                pixels.push_back(matches[at].pixel);
            }
        if (world.size() < size_t(RELOCALISED_INLIERS) ||
            !Solve(world, pixels, {}, k, false, RELOCALISED_INLIERS))
            continue;
        if (Plausible(last, matches, gray.size(), k)) {
            _lost = false;
            return true;
        }
        // Some features agree on a pose, but not as the map's do where the
        // camera can be: it stays lost (a picture carried keeps the pose it
        // was last carried to, not one on the refused pose).
        _camera = last;
        Lose();
        _doubtful = true;
    }
    return false;
}

template <typename Match>
bool CameraTracker::Plausible(const Rigid& last, const std::vector<Match>& matches, cv::Size frame,
                              const cv::Matx33d& k) const {
    // The inliers spread over the view: not a patch of it that happens to
    // look like part of the map.
    const cv::Rect2f spread = cv::boundingRect(_pixels);
    if (spread.width < RELOCALISED_SPREAD * float(frame.width) ||
        spread.height < RELOCALISED_SPREAD * float(frame.height))
        return false;
    // More than one keyframe agrees: a view matched against one keyframe
    // alone (a repeated pattern) fits a pose nothing else confirms.
    std::vector<int> agree(_keyframes.size(), 0);
    for (const Match& m : matches) {
        const cv::Vec3d p =
            k * (_camera.r * cv::Vec3d(m.world.x, m.world.y, m.world.z) + _camera.t);
        if (p[2] > 0 && cv::norm(cv::Point2d(p[0] / p[2], p[1] / p[2]) - cv::Point2d(m.pixel)) <=
                            2 * INLIER_PIXELS)
            ++agree[m.keyframe];
    }
    if (std::count_if(agree.begin(), agree.end(), [](int n) { return n >= AGREEING_MATCHES; }) < 2)
        return false;
    return WithinReach(last);
}

bool CameraTracker::WithinReach(const Rigid& last) const {
    // A hand-held camera walks, it does not leap: a relocalised pose further
    // from the last one known than a brisk walk takes it in the time lost is
    // a wrong match (a repeated tile, a plank of another wall) that only
    // happened to agree.
    const cv::Vec3d from = -(last.r.t() * last.t), to = -(_camera.r.t() * _camera.t);
    return cv::norm(to - from) <= REACH_METRES + REACH_METRES_PER_FRAME * double(_lostFrames);
}

void CameraTracker::KeepKeyframe(const cv::Matx33d& k) {
    // The keyframe's own ORB features, put on the plane as the followed
    // points are (from the keyframe's pose): what a lost frame's features
    // are matched against.
    const cv::Ptr<cv::ORB> orb = cv::ORB::create(KEYFRAME_FEATURES);
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
    orb->detectAndCompute(_pending.gray, cv::noArray(), points, descriptors);
    _pending.due = 0;
    Keyframe kf;
    for (size_t i = 0; i < points.size(); ++i)
        if (const std::optional<cv::Point3f> x = OnPlane(points[i].pt, k, _pending.camera)) {
            kf.world.push_back(*x);
            kf.descriptors.push_back(descriptors.row(int(i)));
        }
    if (kf.world.empty()) return;
    if (_keyframes.size() == KEYFRAMES) _keyframes.erase(_keyframes.begin());
    _keyframes.push_back(std::move(kf));
}

bool CameraTracker::FollowPoints(const cv::Mat& gray, const cv::Matx33d& k) {
    if (_pixels.empty() && _candidates.empty()) return false;
    std::vector<cv::Point2f> from = _pixels;
    for (const Candidate& c : _candidates) from.push_back(c.pixel);
    std::vector<cv::Point2f> next(from.size()), back(from.size());
    std::vector<uchar> ok(from.size(), 0), okBack(from.size(), 0);
    // Both ways on the frames' pyramids (each built once, this frame's kept
    // for the next): given the pictures, each call would build both again.
    BuildPyramid(gray);
    const auto flow = [&](const std::vector<size_t>& which) {
        if (which.empty()) return;
        std::vector<cv::Point2f> there, ahead, home;
        std::vector<uchar> went, came;
        std::vector<float> error;
        for (size_t i : which) there.push_back(from[i]);
        const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
        cv::calcOpticalFlowPyrLK(_previousPyramid, _pyramid, there, ahead, went, error, FLOW_WINDOW,
                                 FLOW_LEVELS, stop);
        cv::calcOpticalFlowPyrLK(_pyramid, _previousPyramid, ahead, home, came, error, FLOW_WINDOW,
                                 FLOW_LEVELS, stop);
        for (size_t j = 0; j < which.size(); ++j) {
            next[which[j]] = ahead[j];
            back[which[j]] = home[j];
            ok[which[j]] = went[j];
            okBack[which[j]] = came[j];
        }
    };
    const auto followed = [&](size_t i) {
        return ok[i] && okBack[i] && cv::norm(back[i] - from[i]) <= ROUND_TRIP_PIXELS &&
               next[i].x >= 0 && next[i].y >= 0 && next[i].x < float(gray.cols) &&
               next[i].y < float(gray.rows);
    };
    // Every SAMPLED-th point first: where next to none of those come through
    // (a featureless or smeared frame, where the flow runs to its last
    // iteration at every level: the dearest frame to follow) the others are
    // not followed, and the camera is lost. Each point's flow is its own:
    // the same in two sets as in one.
    std::vector<size_t> sample, rest;
    for (size_t i = 0; i < from.size(); ++i) (i % SAMPLED ? rest : sample).push_back(i);
    flow(sample);
    size_t through = 0;
    for (size_t i : sample) through += followed(i);
    if (through * SAMPLED >= size_t(WEAK_INLIERS)) flow(rest);
    std::vector<cv::Point3f> world;
    std::vector<cv::Point2f> pixels;
    std::vector<int> ids;
    std::vector<uint8_t> onPlane;
    for (size_t i = 0; i < _pixels.size(); ++i) {
        if (!followed(i)) continue;
        world.push_back(_world[i]);
        pixels.push_back(next[i]);
        ids.push_back(_ids[i]);
        onPlane.push_back(_onPlane[i]);
    }
    std::vector<Candidate> candidates;
    for (size_t i = _pixels.size(); i < from.size(); ++i)
        if (followed(i)) {
            candidates.push_back(_candidates[i - _pixels.size()]);
            candidates.back().pixel = next[i];
        }
    _candidates = std::move(candidates);
    _inliers = 0;
    _world = world;
    _pixels = pixels;
    _ids = ids;
    _onPlane = std::move(onPlane);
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
    std::vector<uint8_t> keptOnPlane, inlier(world.size(), 0);
    for (int i : inliers) {
        inlier[size_t(i)] = 1;
        keptWorld.push_back(world[size_t(i)]);
        keptPixels.push_back(pixels[size_t(i)]);
        keptIds.push_back(ids.empty() ? _nextId++ : ids[size_t(i)]);
        keptOnPlane.push_back(ids.empty() ? 1 : _onPlane[size_t(i)]);
    }
    cv::solvePnPRefineLM(keptWorld, keptPixels, k, cv::noArray(), rvec, tvec);
    cv::Rodrigues(rvec, _camera.r);
    _camera.t = cv::Vec3d(tvec);
    // A point followed that does not agree is not where the map put it (a
    // thing off the picture's plane): seen again from here on, it is
    // triangulated.
    if (!ids.empty())
        for (size_t i = 0; i < world.size(); ++i)
            if (!inlier[i] && _candidates.size() < size_t(MAX_POINTS))
                _candidates.push_back({ids[i], pixels[i], pixels[i], _camera});
    _onPlane = std::move(keptOnPlane);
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
    // it while the two put the picture's corners within ANCHOR_PIXELS of each
    // other: its corners join the next keyframe's refinement instead. Further
    // apart, the map is wrong (points placed on the picture's plane that
    // are not on it, agreeing while the camera had hardly moved): the
    // picture's pose sets the camera's, and the points that disagree with it
    // are left to be triangulated.
    if (fix) {
        Rigid seen;
        ToOpenCv(fix->pose, seen.r, seen.t);
        // camera <- picture <- world: the picture's pose times its frame's
        // place in the world's, inverted.
        const Rigid& placed = _pictures[fix->target];
        Rigid fixed;
        fixed.r = seen.r * placed.r.t();
        fixed.t = seen.t - fixed.r * placed.t;
        if (!_movedByMotion || Disagreement(fixed, *fix, k) > ANCHOR_PIXELS) {
            _lost = false;
            _doubtful = false;
            _camera = fixed;
            _settling = Rigid{};
            _quality = Quality::Good;
            if (_movedByMotion) Demote(k);
        }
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
            // A corner outside the view is not seen, only put where the
            // picture's pose puts it: near the view's edge that is as good as
            // the pose, further out the picture is mostly gone and its pose
            // degrees off.
            const cv::Point2d pixel(c[0] / c[2], c[1] / c[2]);
            const double outX = KNOWN_OUTSIDE * _view.width, outY = KNOWN_OUTSIDE * _view.height;
            if (c[2] <= 0 || pixel.x < -outX || pixel.y < -outY || pixel.x >= _view.width + outX ||
                pixel.y >= _view.height + outY)
                continue;
            _knownWorld.emplace_back(float(w[0]), float(w[1]), float(w[2]));
            _knownPixels.emplace_back(float(pixel.x), float(pixel.y));
        }
    }
}

void CameraTracker::Refill(const cv::Mat& gray, const cv::Matx33d& k) {
    // The last keyframe's features, left to this frame.
    if (_pending.due > 0 && --_pending.due == 0) KeepKeyframe(k);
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
    if (const int wanted = MAX_POINTS - int(_world.size() + _candidates.size()); wanted > 0) {
        cv::Mat mask(gray.size(), CV_8U, cv::Scalar(255));
        for (const cv::Point2f& p : _pixels) cv::circle(mask, p, SPACING_PIXELS, cv::Scalar(0), -1);
        for (const Candidate& c : _candidates)
            cv::circle(mask, c.pixel, SPACING_PIXELS, cv::Scalar(0), -1);
        cv::goodFeaturesToTrack(gray, corners, wanted, 0.01, SPACING_PIXELS, mask, 5);
    }
    for (const cv::Point2f& p : corners) {
        if (const std::optional<cv::Point3f> x = OnPlane(p, k, _camera)) {
            _world.push_back(*x);
            _pixels.push_back(p);
            _ids.push_back(_nextId++);
            _onPlane.push_back(1);
        } else {
            _candidates.push_back({_nextId++, p, p, _camera});
        }
    }
    _lastAdded = int(_world.size() - before);
    _keyframeCentre = centre;
    // The keyframe's ORB features (what relocalises, from its frame and its
    // pose before the refinement) take as long as its new corners: the next
    // frame finds them, so that no frame does the corners, the features and
    // the refinement. The refinement stays here: applied on a later frame it
    // moves the map while the points followed since stand on the old one
    // (the turn walk's outline a fifth further off, its jump back twice).
    if (_pending.due > 0) KeepKeyframe(k);  // a keyframe on the next frame: few points left
    _pending.gray = gray.clone();
    _pending.camera = _camera;
    _pending.due = 1;
    Refine(k);
}

void CameraTracker::Refine(const cv::Matx33d& k) {
    RefinedKeyframe kf;
    kf.r = _camera.r;
    kf.t = _camera.t;
    for (size_t i = 0; i < _ids.size(); ++i) {
        kf.points.push_back({_ids[i], _pixels[i]});
        const cv::Point3f& x = _world[i];
        if (_onPlane[i])
            _windowPoints.emplace(_ids[i], cv::Point2d(x.x, x.y));
        else
            _windowFree.emplace(_ids[i], cv::Point3d(x.x, x.y, x.z));
    }
    kf.knownWorld = _knownWorld;
    kf.knownPixels = _knownPixels;
    _window.push_back(std::move(kf));
    if (_window.size() > WINDOW) _window.erase(_window.begin());
    // A picture seen in the window fixes its place; else its oldest keyframe
    // does, as the refinements before left it, and with no point on the
    // plane either the next oldest too: points off it alone leave the
    // window's scale free.
    bool known = false, plane = false;
    for (RefinedKeyframe& f : _window) {
        f.fixed = false;
        known = known || !f.knownWorld.empty();
    }
    for (const RefinedKeyframe::Seen& seen : _window.back().points)
        plane = plane || _windowPoints.count(seen.point) > 0;
    _window.front().fixed = !known;
    if (!known && !plane && _window.size() > 2) _window[1].fixed = true;
    if (_window.size() < 2 || !RefineWindow(_window, _windowPoints, _windowFree, k)) return;
    // What a picture carried is shown from takes the correction in over a
    // few frames (shown = settling * camera, kept as it was this frame).
    const Rigid before = _camera;
    _camera.r = _window.back().r;
    _camera.t = _window.back().t;
    const cv::Matx33d toBefore = before.r * _camera.r.t();
    _settling.t = _settling.r * (before.t - toBefore * _camera.t) + _settling.t;
    _settling.r = _settling.r * toBefore;
    for (size_t i = 0; i < _ids.size(); ++i)
        if (_onPlane[i]) {
            const cv::Point2d& p = _windowPoints.at(_ids[i]);
            _world[i] = cv::Point3f(float(p.x), float(p.y), 0.0f);
        } else {
            const cv::Point3d& p = _windowFree.at(_ids[i]);
            _world[i] = cv::Point3f(float(p.x), float(p.y), float(p.z));
        }
    // Points no keyframe of the window saw are no longer refined.
    std::map<int, cv::Point2d> kept;
    std::map<int, cv::Point3d> keptFree;
    const auto keep = [&](int id) {
        if (const auto at = _windowPoints.find(id); at != _windowPoints.end())
            kept.emplace(id, at->second);
        else if (const auto free = _windowFree.find(id); free != _windowFree.end())
            keptFree.emplace(id, free->second);
    };
    for (const RefinedKeyframe& f : _window)
        for (const RefinedKeyframe::Seen& seen : f.points) keep(seen.point);
    for (int id : _ids) keep(id);
    _windowPoints = std::move(kept);
    _windowFree = std::move(keptFree);
}

void CameraTracker::Triangulate(const cv::Matx33d& k) {
    const cv::Matx33d kInv = k.inv();
    const cv::Vec3d c1 = -(_camera.r.t() * _camera.t);
    const double cosParallax = std::cos(PARALLAX_DEGREES * CV_PI / 180);
    const double cosDropped = std::cos(DROPPED_PARALLAX_DEGREES * CV_PI / 180);
    std::vector<Candidate> waiting;
    for (const Candidate& c : _candidates) {
        const Rigid& first = c.firstCamera;
        const cv::Vec3d c0 = -(first.r.t() * first.t);
        const cv::Vec3d d0 =
            cv::normalize(first.r.t() * (kInv * cv::Vec3d(c.firstPixel.x, c.firstPixel.y, 1)));
        const cv::Vec3d d1 =
            cv::normalize(_camera.r.t() * (kInv * cv::Vec3d(c.pixel.x, c.pixel.y, 1)));
        const double cosine = d0.dot(d1);
        if (cosine > cosParallax) {
            waiting.push_back(c);
            continue;
        }
        // The midpoint of the two rays' closest approach.
        const cv::Vec3d w = c0 - c1;
        const double b = cosine, d = d0.dot(w), e = d1.dot(w), den = 1 - b * b;
        const double s = (b * e - d) / den, t = (e - b * d) / den;
        const cv::Vec3d x = 0.5 * (c0 + s * d0 + c1 + t * d1);
        bool agrees = s > 0 && t > 0 && t < FARTHEST_METRES;
        const std::pair<const Rigid*, cv::Point2f> sights[2] = {{&first, c.firstPixel},
                                                                {&_camera, c.pixel}};
        for (const auto& [camera, pixel] : sights) {
            const cv::Vec3d p = k * (camera->r * x + camera->t);
            agrees = agrees && p[2] > 0 &&
                     cv::norm(cv::Point2d(p[0] / p[2], p[1] / p[2]) - cv::Point2d(pixel)) <=
                         INLIER_PIXELS;
        }
        if (agrees) {
            _world.emplace_back(float(x[0]), float(x[1]), float(x[2]));
            _pixels.push_back(c.pixel);
            _ids.push_back(c.id);
            _onPlane.push_back(0);
        } else if (cosine > cosDropped) {
            waiting.push_back(c);
        }
    }
    _candidates = std::move(waiting);
}

double CameraTracker::Disagreement(const Rigid& fixed, const struct Anchor& anchor,
                                   const cv::Matx33d& k) const {
    // The picture's corners in its frame (OpenCV's), through both poses.
    const Rigid& placed = _pictures.at(anchor.target);
    const double x = std::max(anchor.widthMetres, 0.05f) * 0.5;
    const double y = std::max(anchor.heightMetres, 0.05f) * 0.5;
    double worst = 0;
    for (const cv::Vec3d& corner :
         {cv::Vec3d(-x, -y, 0), cv::Vec3d(x, -y, 0), cv::Vec3d(x, y, 0), cv::Vec3d(-x, y, 0)}) {
        const cv::Vec3d w = placed.r * corner + placed.t;
        const cv::Vec3d a = k * (fixed.r * w + fixed.t), b = k * (_camera.r * w + _camera.t);
        if (a[2] <= 0 || b[2] <= 0) return 1e9;
        worst = std::max(
            worst, cv::norm(cv::Point2d(a[0] / a[2] - b[0] / b[2], a[1] / a[2] - b[1] / b[2])));
    }
    return worst;
}

void CameraTracker::Demote(const cv::Matx33d& k) {
    std::vector<cv::Point3f> world;
    std::vector<cv::Point2f> pixels;
    std::vector<int> ids;
    std::vector<uint8_t> onPlane;
    for (size_t i = 0; i < _world.size(); ++i) {
        const cv::Vec3d p =
            k * (_camera.r * cv::Vec3d(_world[i].x, _world[i].y, _world[i].z) + _camera.t);
        if (p[2] > 0 && cv::norm(cv::Point2d(p[0] / p[2], p[1] / p[2]) - cv::Point2d(_pixels[i])) <=
                            2 * INLIER_PIXELS) {
            world.push_back(_world[i]);
            pixels.push_back(_pixels[i]);
            ids.push_back(_ids[i]);
            onPlane.push_back(_onPlane[i]);
        } else if (_candidates.size() < size_t(MAX_POINTS)) {
            _candidates.push_back({_ids[i], _pixels[i], _pixels[i], _camera});
        }
    }
    _world = std::move(world);
    _pixels = std::move(pixels);
    _ids = std::move(ids);
    _onPlane = std::move(onPlane);
    _inliers = int(_world.size());
}

std::optional<cv::Point3f> CameraTracker::OnPlane(cv::Point2f pixel, const cv::Matx33d& k,
                                                  const Rigid& camera) const {
    // The pixel's ray met with the plane z = 0 of the world.
    const cv::Vec3d centre = -(camera.r.t() * camera.t);
    const cv::Vec3d ray = k.inv() * cv::Vec3d(pixel.x, pixel.y, 1);
    const cv::Vec3d dir = camera.r.t() * ray;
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
    Rigid shown;
    shown.r = _settling.r * _camera.r;
    shown.t = _settling.r * _camera.t + _settling.t;
    return CarryFrom(shown, target);
}

std::optional<Pose> CameraTracker::CarryByMotion(size_t target) const {
    if (!_movedByMotion) return std::nullopt;
    return CarryFrom(_byMotion, target);
}

}  // namespace engine::ar

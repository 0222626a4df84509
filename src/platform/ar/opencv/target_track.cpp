#include "platform/ar/opencv/target_track.h"

#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "platform/ar/opencv/find_check.h"

namespace engine::ar {

namespace {
constexpr int SEED_POINTS = 160;
constexpr double FIT_THRESHOLD = 2.5;  // pixels
// A point followed forward and then back that does not come home within
// this is following something else (a quick pan, a smeared frame, the edge
// of something in front).
constexpr float FORWARD_BACKWARD_PIXELS = 1.0f;
// The flow's window, in pixels; wider (and half as dear again) while the
// picture moves more than FAST_PIXELS a frame: a quick pan smears it as far
// within one exposure (up to 30 px), and a narrower window keeps little
// texture along the motion (at 21 px, a pan's fastest frames were followed
// 5-6 px off).
constexpr int FLOW_WINDOW = 21, FAST_FLOW_WINDOW = 31;
constexpr double FAST_PIXELS = 10;
// A picture found partly out of view is found and seeded on the part in
// view: its corners out of view are the fit's extrapolation, a pixel or two
// off, and the flow keeps that error. Each time this much more of its area
// has come into view the track asks for a new find (outgrown).
constexpr double MORE_IN_VIEW = 0.15;
}  // namespace

void TargetTrack::Start(const cv::Mat& gray, const cv::Mat& homography, const TargetPicture& target,
                        bool keepMotion) {
    _homography = homography.clone();
    if (!keepMotion || _motion.empty()) _motion = cv::Mat::eye(3, 3, CV_64F);
    _confirmed = true;
    _outgrown = false;
    Seed(gray, target);
}

void TargetTrack::Seed(const cv::Mat& gray, const TargetPicture& target) {
    const Corners c = ProjectCorners(_homography, target.pixels);
    cv::Mat mask = cv::Mat::zeros(gray.size(), CV_8U);
    std::vector<cv::Point> outline;
    for (const cv::Point2f& p : c) outline.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::fillConvexPoly(mask, outline, cv::Scalar(255));
    // Keep clear of the outline, where the picture meets the wall behind it.
    cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 3);
    std::vector<cv::Point2f> found;
    cv::goodFeaturesToTrack(gray, found, SEED_POINTS, 0.01, 5, mask, 5);
    _frame = found;
    _target.clear();
    if (!found.empty()) cv::perspectiveTransform(found, _target, _homography.inv());
    _seeded = _frame.size();
    _seededShare = ShareInFrame(c, gray.size());
    _inliers = int(_frame.size());
}

bool TargetTrack::Follow(const cv::Mat& previous, const cv::Mat& gray,
                         const TargetPicture& target) {
    if (_frame.size() < size_t(MIN_POINTS)) return false;
    // The flow starts where the last frame's motion carries each point: a
    // quick pan moves the picture further than the flow's pyramid reaches.
    std::vector<cv::Point2f> next, back;
    cv::perspectiveTransform(_frame, next, _motion);
    double moved = 0;
    for (size_t i = 0; i < next.size(); ++i) moved += cv::norm(next[i] - _frame[i]);
    const int window = moved > FAST_PIXELS * double(next.size()) ? FAST_FLOW_WINDOW : FLOW_WINDOW;
    std::vector<uint8_t> status, backStatus;
    std::vector<float> err;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
    cv::calcOpticalFlowPyrLK(previous, gray, _frame, next, status, err, cv::Size(window, window), 3,
                             stop, cv::OPTFLOW_USE_INITIAL_FLOW);
    back = _frame;
    cv::calcOpticalFlowPyrLK(gray, previous, next, back, backStatus, err, cv::Size(window, window),
                             3, stop, cv::OPTFLOW_USE_INITIAL_FLOW);
    std::vector<cv::Point2f> from, to;
    for (size_t i = 0; i < next.size(); ++i)
        if (status[i] && backStatus[i] && next[i].x >= 0 && next[i].y >= 0 &&
            next[i].x < gray.cols && next[i].y < gray.rows &&
            cv::norm(back[i] - _frame[i]) <= FORWARD_BACKWARD_PIXELS) {
            from.push_back(_target[i]);
            to.push_back(next[i]);
        }
    if (from.size() < size_t(MIN_POINTS)) return false;
    std::vector<uint8_t> mask;
    cv::Mat h = cv::findHomography(from, to, cv::RANSAC, FIT_THRESHOLD, mask);
    if (h.empty()) return false;
    _frame.clear();
    _target.clear();
    std::vector<cv::Point2f> projected;
    cv::perspectiveTransform(from, projected, h);
    double squares = 0;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) {
            _target.push_back(from[i]);
            _frame.push_back(to[i]);
            const cv::Point2f d = projected[i] - to[i];
            squares += d.dot(d);
        }
    _inliers = int(_frame.size());
    _error = _inliers > 0 ? float(std::sqrt(squares / _inliers)) : 0.0f;
    if (_inliers < MIN_POINTS) return false;
    const Corners c = ProjectCorners(h, target.pixels);
    if (!PlausibleQuad(c)) return false;
    _motion = h * _homography.inv();
    _homography = h;
    // The followed outline must still show the picture: flow that slid onto
    // something else fits a homography as well as flow on the picture.
    _confirmed = Agreement(gray, h, target).Confirms();
    std::vector<cv::Point2f> centre;
    cv::perspectiveTransform(
        std::vector<cv::Point2f>{{target.pixels.width * 0.5f, target.pixels.height * 0.5f}}, centre,
        h);
    if (centre[0].x < 0 || centre[0].y < 0 || centre[0].x >= gray.cols || centre[0].y >= gray.rows)
        return false;
    const double share = ShareInFrame(c, gray.size());
    _outgrown = share > _seededShare + MORE_IN_VIEW;
    if (_outgrown) _seededShare = share;  // one new find asked for each step
    // Too few left: take fresh corners where the picture now is.
    if (_frame.size() * 2 < _seeded) {
        const std::vector<cv::Point2f> keepFrame = _frame, keepTarget = _target;
        const int keepInliers = _inliers;
        Seed(gray, target);
        if (_frame.size() < keepFrame.size()) {
            _frame = keepFrame;
            _target = keepTarget;
            _seeded = keepFrame.size();
        }
        _inliers = keepInliers;
    }
    return true;
}

}  // namespace engine::ar

#include "tracker_scores.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtx/quaternion.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/planar_pose.h"

namespace vuruz {

using namespace engine;

namespace {

constexpr double CORRECT_PIXELS = TrackerScores::CORRECT_PIXELS;
constexpr double WRONG_PLACE_PIXELS = 50;  // a find this far off is somewhere else
constexpr double STILL_PIXELS = 0.25;      // truth corners moving less than this: a still frame
constexpr double OUT_SPAN_SECONDS = 5;     // the goals' span of a picture out of view

double CornerError(const ar::Corners& a, const std::array<glm::vec2, 4>& b) {
    double worst = 0;
    for (size_t i = 0; i < 4; ++i)
        worst = std::max(worst, double(glm::length(glm::vec2(a[i].x, a[i].y) - b[i])));
    return worst;
}

// Where a picture stands against the frame: whole in view, partly, or
// entirely out of it; Behind when a corner is behind the camera (its outline
// in pixels means nothing then).
// How far the camera the tracker's pose of a picture implies is from the
// truth's, in the picture's frame: metres between the two centres and degrees
// between the two turns. Out of view these are the camera tracker's own
// errors (a degree of them moves an outline far aside by more than its size).
std::pair<double, double> CameraError(const ar::Pose& truth, const ar::Pose& seen) {
    const glm::vec3 a = glm::inverse(truth.rotation) * truth.position;
    const glm::vec3 b = glm::inverse(seen.rotation) * seen.position;
    const glm::quat turn = glm::inverse(truth.rotation) * seen.rotation;
    const double cosine = std::min(1.0f, std::abs(glm::normalize(turn).w));
    return {glm::length(a - b), glm::degrees(2 * std::acos(cosine))};
}

enum class InView { Whole, Partly, Out, Behind };

InView Placement(const ar::Corners& c, const ar::Pose& pose, float width, float height,
                 cv::Size frame) {
    const float x = width * 0.5f, y = height * 0.5f;
    for (const glm::vec2 corner :
         {glm::vec2(-x, y), glm::vec2(x, y), glm::vec2(x, -y), glm::vec2(-x, -y)})
        if ((pose.position + pose.rotation * glm::vec3(corner, 0)).z <= 0.01f)
            return InView::Behind;
    const cv::Rect2f bounds(0, 0, float(frame.width), float(frame.height));
    bool whole = true;
    for (const cv::Point2f& p : c) whole = whole && bounds.contains(p);
    if (whole) return InView::Whole;
    const std::vector<cv::Point2f> quad(c.begin(), c.end()),
        view{{0, 0}, {bounds.width, 0}, {bounds.width, bounds.height}, {0, bounds.height}};
    std::vector<cv::Point2f> common;
    return cv::intersectConvexConvex(quad, view, common) > 1 ? InView::Partly : InView::Out;
}

// The longer diagonal of an outline, in pixels: its size in the frame.
double OutlineSize(const ar::Corners& c) {
    return std::max(cv::norm(c[0] - c[2]), cv::norm(c[1] - c[3]));
}

// The tracker's outline error against the truth's as seen by the same camera
// turned about its centre to face the picture: a picture far aside projects
// to a huge, stretched outline whose pixels magnify a degree of error many
// times; faced, the same error of pose weighs as it would once turned to.
double FacingError(const ar::Pose& truth, const ar::Pose& tracked, float width, float height,
                   const ar::CameraIntrinsics& camera) {
    const glm::quat face = glm::rotation(glm::normalize(truth.position), glm::vec3(0, 0, 1));
    auto turned = [&](const ar::Pose& p) {
        ar::Pose q;
        q.position = face * p.position;
        q.rotation = face * p.rotation;
        return ar::CornersOfPose(q, width, height, camera);
    };
    const ar::Corners a = turned(truth), b = turned(tracked);
    std::array<glm::vec2, 4> seen;
    for (size_t k = 0; k < 4; ++k) seen[k] = {b[k].x, b[k].y};
    return CornerError(a, seen) / OutlineSize(a);
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

bool Finds(ar::TrackingStatus s) {
    return s == ar::TrackingStatus::Detected || s == ar::TrackingStatus::Tracked;
}

}  // namespace

struct TrackerScores::Look {
    int64_t number;
    const ar::TargetObservation& ob;
    bool truthSees, finds, posed;
    ar::Corners truthCorners{};
    double err;  // corner error against the truth, 1e9 without a find or a truth pose
    InView placement;
};

TrackerScores::TrackerScores(const ar::Session& truth, std::vector<ScoredTarget> targets,
                             const ScoredVideo& video, std::ostream* details, bool plot)
    : _truth(truth), _video(video), _details(details), _plot(plot) {
    for (ScoredTarget& t : targets) {
        _index[t.name] = _targets.size();
        _plotted.push_back({t.name, {}});
        _targets.push_back({std::move(t)});
    }
    if (_details)
        *_details << "frame,target,truth,tracker,corner_error,inliers,reprojection_error,"
                     "camera_error_m,camera_error_degrees\n";
}

void TrackerScores::TakeTruth(double time) {
    for (Target& t : _targets) t.fresh = false;
    for (; _next < _truth.entries.size() && _truth.entries[_next].time <= time + 1e-6; ++_next) {
        const ar::SessionEntry& e = _truth.entries[_next];
        if (e.kind == ar::SessionEntryKind::DeviceTracker)
            _trackerRunning = e.available && e.active.value_or(true);
        const auto at = _index.find(e.target);
        if (e.kind != ar::SessionEntryKind::Target || at == _index.end()) continue;
        Target* t = &_targets[at->second];
        if (e.status == ar::TrackingStatus::Detected) t->fresh = true;
        t->status = e.status;
        if (e.pose) t->pose = e.pose;
        if (!ar::HasPose(e.status)) t->pose.reset();
    }
}

void TrackerScores::Score(int64_t number, double time,
                          const std::vector<ar::TargetObservation>& seen, double ms) {
    _msTotal += ms;
    _msWorst = std::max(_msWorst, ms);
    ++_frames;
    for (size_t i = 0; i < _targets.size(); ++i) {
        Target& t = _targets[i];
        const ar::TargetObservation& ob = seen[i];
        // A find is false where the truth puts the picture elsewhere; where
        // the truth has no pose it cannot say (the recording acquires later
        // and drops earlier than a tracker may).
        Look look{
            number, ob,
            t.status == ar::TrackingStatus::Detected || t.status == ar::TrackingStatus::Tracked,
            Finds(ob.status), ar::HasPose(ob.status) && ob.pose.has_value()};
        if (t.pose)
            look.truthCorners =
                ar::CornersOfPose(*t.pose, t.target.width, t.target.height, _video.camera);
        look.err = t.pose && look.finds ? CornerError(look.truthCorners, ob.corners) : 1e9;
        look.placement = t.pose ? Placement(look.truthCorners, *t.pose, t.target.width,
                                            t.target.height, {_video.width, _video.height})
                                : InView::Behind;
        if (_details &&
            (t.status != ar::TrackingStatus::NoPose || ob.status != ar::TrackingStatus::NoPose)) {
            const bool compared = t.pose && ob.pose && ar::HasPose(ob.status);
            const std::pair<double, double> camera =
                compared ? CameraError(*t.pose, *ob.pose) : std::pair<double, double>(-1, -1);
            *_details << number << ',' << t.target.name << ',' << ar::StatusName(t.status) << ','
                      << ar::StatusName(ob.status) << ','
                      << (compared ? CornerError(look.truthCorners, ob.corners) : -1) << ','
                      << ob.inliers << ',' << ob.reprojectionError << ',' << camera.first << ','
                      << camera.second << '\n';
        }
        if (_plot)
            _plotted[i].samples.push_back(
                {time, look.truthSees, look.finds, look.err < 1e9 ? look.err : -1});
        ScoreFind(t, look);
        ScoreJitter(t, look);
        ScoreOutOfView(t, look);
        ScoreComingBack(t, look);
        if (look.finds) t.everFound = true;
    }
}

// Found or not, right or wrong, and how many frames after the truth first
// sees it.
void TrackerScores::ScoreFind(Target& t, const Look& look) {
    if (t.fresh) t.waitingSince = int(look.number);
    if (!look.truthSees && t.waitingSince >= 0) {
        ++_unfound;
        t.waitingSince = -1;
    }
    if (look.truthSees) {
        ++_seen;
        if (look.finds) ++_hits;
        if (look.finds && t.waitingSince >= 0) {
            _latencies.push_back(int(look.number) - t.waitingSince);
            t.waitingSince = -1;
        }
    }
    if (look.finds && look.truthSees) {
        ++_scored;
        _correct += look.err <= CORRECT_PIXELS;
    } else if (look.finds && t.pose && look.err > WRONG_PLACE_PIXELS) {
        ++_falseFinds;
    } else if (look.finds && !t.pose) {
        ++_unconfirmed;
    }
}

// Jitter: how the tracker's error changes between still frames.
void TrackerScores::ScoreJitter(Target& t, const Look& look) {
    const bool compared = t.pose && look.finds;
    bool still = compared && t.lastOffset[0].has_value();
    for (size_t k = 0; still && k < 4; ++k)
        still = cv::norm(look.truthCorners[k] - t.lastTruthCorners[k]) < STILL_PIXELS;
    for (size_t k = 0; k < 4; ++k) {
        const std::optional<glm::vec2> offset =
            compared
                ? std::optional<glm::vec2>(look.ob.corners[k] - glm::vec2(look.truthCorners[k].x,
                                                                          look.truthCorners[k].y))
                : std::nullopt;
        if (still) {
            const glm::vec2 d = *offset - *t.lastOffset[k];
            _jitterSquares += glm::dot(d, d);
            ++_stillSamples;
        }
        t.lastOffset[k] = offset;
    }
    t.lastTruthCorners = look.truthCorners;
}

// A picture the tracker has found, now out of the frame: does it keep a pose
// there, and how far off is its outline.
void TrackerScores::ScoreOutOfView(Target& t, const Look& look) {
    if (!t.everFound || !t.pose ||
        (look.placement != InView::Out && look.placement != InView::Behind))
        return;
    ++_outFrames;
    if (!t.wasOut) t.outSince = int(look.number);
    t.wasOut = true;
    const bool inSpan = double(look.number - t.outSince) <= OUT_SPAN_SECONDS * _video.frameRate;
    if (inSpan) ++_spanFrames;
    if (!look.posed) return;
    ++_outPosed;
    if (inSpan) ++_spanPosed;
    if (look.placement != InView::Behind) {
        const double error =
            CornerError(look.truthCorners, look.ob.corners) / OutlineSize(look.truthCorners);
        _outErrors.push_back(error);
        if (inSpan) _spanErrors.push_back(error);
    }
    _outFacingErrors.push_back(
        FacingError(*t.pose, *look.ob.pose, t.target.width, t.target.height, _video.camera));
}

// Coming back: from the first frame partly in view again to a second after
// the picture is whole in view. A jump: how much the tracker's corners move
// against the truth's from one frame with a pose to the next, while the
// picture comes back into view (where the drift is taken in).
void TrackerScores::ScoreComingBack(Target& t, const Look& look) {
    const bool comingBack = t.wasOut && look.placement == InView::Partly;
    if (t.backWindow > 0) --t.backWindow;
    if (t.wasOut && look.placement == InView::Whole) {
        t.wasOut = false;
        t.backWindow = int(std::lround(_video.frameRate));
        if (t.backSince >= 0) ++_neverBack;
        t.backSince = int(look.number);
    }
    if (t.backSince >= 0 && look.finds && look.err <= CORRECT_PIXELS) {
        _backLatencies.push_back(int(look.number) - t.backSince);
        t.backSince = -1;
    }
    std::optional<std::array<glm::vec2, 4>> offset;
    if (look.posed && (comingBack || t.backWindow > 0)) {
        offset.emplace();
        for (size_t k = 0; k < 4; ++k)
            (*offset)[k] =
                look.ob.corners[k] - glm::vec2(look.truthCorners[k].x, look.truthCorners[k].y);
        if (t.lastPosedOffset)
            for (size_t k = 0; k < 4; ++k) {
                const double jump = glm::length((*offset)[k] - (*t.lastPosedOffset)[k]);
                if (jump > _largestJump) {
                    _largestJump = jump;
                    _jumpFrame = int(look.number);
                }
            }
    }
    t.lastPosedOffset = offset;
}

double TrackerScores::precision() const {
    return _scored ? double(_correct) / double(_scored) : 0;
}

double TrackerScores::recall() const {
    return _seen ? double(_hits) / double(_seen) : 0;
}

std::string TrackerScores::Table() const {
    const int worstLatency =
        _latencies.empty() ? 0 : *std::max_element(_latencies.begin(), _latencies.end());
    double meanLatency = 0;
    for (int l : _latencies) meanLatency += l;
    if (!_latencies.empty()) meanLatency /= double(_latencies.size());
    const double jitter = _stillSamples ? std::sqrt(_jitterSquares / double(_stillSamples)) : 0;
    const long notBack =
        _neverBack + long(std::count_if(_targets.begin(), _targets.end(),
                                        [](const Target& t) { return t.backSince >= 0; }));
    char table[2048];
    std::snprintf(
        table, sizeof table,
        "%s on %s: %ld frames, %zu targets\n"
        "  precision at 5 px     %.3f  (%ld of %ld finds)\n"
        "  recall                %.3f  (%ld of %ld frames in view)\n"
        "  frames to found       %d worst, %.2f mean  (%zu finds, %d never found)\n"
        "  false finds           %ld  (and %ld frames found where the truth has no pose)\n"
        "  jitter on still       %.3f px  (%ld corner samples)\n"
        "  ms per frame          %.2f mean, %.2f worst\n"
        "  out of view           %ld frames, %.3f with a pose\n"
        "  outline error         %.3f median, %.3f p95  (share of its size, out of view)\n"
        "  outline error facing  %.3f median, %.3f p95  (the camera turned to face it)\n"
        "  first %.0f s away        %ld frames, %.3f with a pose, outline error %.3f median, %.3f "
        "p95\n"
        "  back in view          %d worst frames to tracked, %zu returns, %ld not tracked again\n"
        "  largest jump back     %.2f px  (at frame %d, frame to frame, coming back into view)\n",
        _truth.file.c_str(), _truth.cameraPath.c_str(), _frames, _targets.size(), precision(),
        _correct, _scored, recall(), _hits, _seen, worstLatency, meanLatency, _latencies.size(),
        _unfound, _falseFinds, _unconfirmed, jitter, _stillSamples,
        _frames ? _msTotal / double(_frames) : 0, _msWorst, _outFrames,
        _outFrames ? double(_outPosed) / double(_outFrames) : 0, Quantile(_outErrors, 0.5),
        Quantile(_outErrors, 0.95), Quantile(_outFacingErrors, 0.5),
        Quantile(_outFacingErrors, 0.95), OUT_SPAN_SECONDS, _spanFrames,
        _spanFrames ? double(_spanPosed) / double(_spanFrames) : 0, Quantile(_spanErrors, 0.5),
        Quantile(_spanErrors, 0.95),
        _backLatencies.empty() ? 0
                               : *std::max_element(_backLatencies.begin(), _backLatencies.end()),
        _backLatencies.size(), notBack, _largestJump, _jumpFrame);
    return table;
}

}  // namespace vuruz

#include "platform/ar/opencv/image_tracker.h"

#include <chrono>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/corner_smoother.h"
#include "platform/ar/opencv/extended_tracking.h"
#include "platform/ar/opencv/find_check.h"
#include "platform/ar/opencv/find_rule.h"
#include "platform/ar/opencv/luma_input.h"
#include "platform/ar/opencv/planar_detector.h"
#include "platform/ar/opencv/planar_pose.h"
#include "platform/ar/opencv/target_database.h"
#include "platform/ar/opencv/target_database_file.h"
#include "platform/ar/opencv/target_picture.h"
#include "platform/ar/opencv/target_track.h"
#include "platform/ar/opencv/tracker_error.h"

namespace engine::ar {

namespace {

// Corners further apart than this mean the flow has drifted from what the
// detector sees: the track starts again from the detection. Flow drifts a
// little every frame while the camera moves, the detector does not; but each
// detection is itself off by a few tenths of a pixel, so a lower threshold
// re-anchors a still picture on that noise and makes it jitter.
constexpr double DRIFT_PIXELS = 0.75;
// While some picture is followed the detector runs every DETECT_EVERY frames.
constexpr int DETECT_EVERY = 2;

double CornerDistance(const Corners& a, const Corners& b) {
    double worst = 0;
    for (size_t i = 0; i < 4; ++i) worst = std::max(worst, cv::norm(a[i] - b[i]));
    return worst;
}

// The optical flow loses points whose window reaches past the frame's edge:
// a picture whose corner is this near the edge is losing points across it.
constexpr float EDGE_PIXELS = 10;
// One fit below the trusted figures is a stumble (a reseed, a blurred frame):
// limited takes this many in a row.
constexpr int UNTRUSTED_FRAMES = 2;

// Whether every corner lies at least `margin` pixels inside the frame.
bool InsideFrame(const Corners& c, cv::Size frame, float margin = 0) {
    for (const cv::Point2f& p : c)
        if (p.x < margin || p.y < margin || p.x > float(frame.width) - margin ||
            p.y > float(frame.height) - margin)
            return false;
    return true;
}

bool FindableUnder(const cv::Mat& homography, const TargetPicture& picture, cv::Size frame) {
    return Findable(ProjectCorners(homography, picture.pixels), frame);
}

}  // namespace

struct ImageTracker::Impl {
    enum class State { None, Followed, Extended };
    struct Target {
        State state = State::None;
        TargetTrack track;
        CornerSmoother smoother;
        int limitedFrames = 0;
        int untrustedFrames = 0;  // followed below the trusted figures, in a row
        int sinceFind = 0;        // frames since the detector last found it
        bool reanchored = false;  // this frame's outline is the detector's, not the flow's
        double lastTime = 0;
    };

    TargetDatabase database;
    std::unique_ptr<PlanarDetector> detector;
    CameraIntrinsics given, camera;
    bool resolved = false;
    std::vector<Target> targets;
    std::vector<TargetObservation> observations;
    ExtendedTracking extended;  // carries the pictures out of view by the camera's motion
    cv::Mat previous;
    cv::Size frameSize;
    int64_t frame = 0;

    void Step(const cv::Mat& gray, double time, bool deviceTrackerRunning, bool& detected);
    void Report(size_t i, const Detection* found, double time, bool deviceTrackerRunning);
};

ImageTracker::ImageTracker(const std::vector<TrackerTarget>& targets, CameraIntrinsics camera,
                           const CompiledTargets& compiled)
    : _impl(std::make_unique<Impl>()) {
    _impl->given = camera;
    for (const TrackerTarget& t : targets) {
        TargetObservation o;
        o.name = t.name;
        _impl->observations.push_back(o);
    }
    if (!LoadCompiledTargets(targets, compiled, _impl->database, _databaseNote)) {
        for (const TrackerTarget& t : targets)
            _impl->database.Add(t.name, TrackablePicture(t), t.physicalWidth);
        _impl->database.Build();  // before it is saved: the file keeps the index
        SaveCompiledTargets(targets, compiled, _impl->database, _databaseNote);
    }
    _impl->database.Build();
    _impl->detector = std::make_unique<PlanarDetector>(_impl->database);
    _impl->targets.resize(targets.size());
}

ImageTracker::~ImageTracker() = default;

float ImageTracker::PhysicalHeight(size_t i) const {
    return _impl->database[i].heightMetres;
}

const std::vector<TargetObservation>& ImageTracker::Process(const Image& rgba, double time,
                                                            bool deviceTrackerRunning) {
    const auto start = std::chrono::steady_clock::now();
    _impl->Step(Grey(rgba), time, deviceTrackerRunning, _lastDetected);
    _lastMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return _impl->observations;
}

const std::vector<TargetObservation>& ImageTracker::Process(const LumaView& frame, double time,
                                                            bool deviceTrackerRunning) {
    const auto start = std::chrono::steady_clock::now();
    _impl->Step(TrackerGrey(frame), time, deviceTrackerRunning, _lastDetected);
    _lastMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return _impl->observations;
}

void ImageTracker::Impl::Step(const cv::Mat& gray, double time, bool deviceTrackerRunning,
                              bool& detected) {
    if (!resolved || (previous.size() != gray.size())) {
        camera = given.Resolved(gray.cols, gray.rows);
        resolved = true;
        previous.release();
    }
    frameSize = gray.size();
    if (!PictureSizeFault(gray.cols, gray.rows).empty()) {
        // Nothing can be seen in it: every target is lost as when out of view.
        for (Target& t : targets)
            if (t.state == State::Followed) t.state = State::Extended;
        for (size_t i = 0; i < targets.size(); ++i) Report(i, nullptr, time, deviceTrackerRunning);
        previous.release();
        detected = false;
        ++frame;
        return;
    }
    // Follow what was followed.
    bool anyFollowed = false, anyDoubted = false;
    std::vector<bool> followed(targets.size(), false);
    for (size_t i = 0; i < targets.size(); ++i) {
        Target& t = targets[i];
        if (t.state != State::Followed) continue;
        if (!previous.empty() && t.track.Follow(previous, gray, database[i])) {
            followed[i] = anyFollowed = true;
            anyDoubted = anyDoubted || !t.track.confirmed() || t.track.outgrown();
        } else {
            t.state = State::Extended;  // lost: Report decides between extended and none
        }
    }
    // Look for the others (and check the followed ones for drift).
    std::vector<const Detection*> found(targets.size(), nullptr);
    std::vector<Detection> detections;
    // An outline the check no longer confirms, or a picture found partly out
    // of view that has come further in, is looked for again at once.
    detected = !anyFollowed || anyDoubted || frame % DETECT_EVERY == 0;
    if (detected) detections = detector->Detect(gray);
    for (Detection& d : detections) {
        Target& t = targets[d.target];
        if (followed[d.target]) {
            const Corners seen = ProjectCorners(d.homography, database[d.target].pixels);
            const Corners kept = ProjectCorners(t.track.homography(), database[d.target].pixels);
            if (!t.track.confirmed() || t.track.outgrown()) {
                // Following slid off the picture, or the picture found partly
                // out of view has come further in: a checked find takes over
                // (of a picture further in, it sees the corners that were
                // out of view).
                const std::optional<cv::Mat> checked =
                    CheckFind(gray, d.homography, database[d.target], d.support);
                if (checked) {
                    // A picture come further in moves on as it did, and its
                    // new find is shown as a find is (a correction's smoothing
                    // lags tens of pixels behind a picture coming in fast).
                    const bool furtherIn = t.track.confirmed();
                    t.track.Start(gray, *checked, database[d.target], furtherIn);
                    if (furtherIn)
                        t.smoother.Reset();
                    else
                        t.reanchored = true;
                }
            } else if (d.inliers >= 2 * PlanarDetector::MIN_INLIERS &&
                       CornerDistance(seen, kept) > DRIFT_PIXELS) {
                // The features' fit alone is a few pixels off at a steep
                // angle: the flow is re-anchored on the checked, aligned
                // find, where that shows the picture better than the flow's
                // outline (in a smeared frame the find can be the worse).
                const std::optional<cv::Mat> checked =
                    CheckFind(gray, d.homography, database[d.target], FitSupport{});
                if (checked &&
                    CornerDistance(ProjectCorners(*checked, database[d.target].pixels), kept) >
                        DRIFT_PIXELS &&
                    ShowsBetter(gray, *checked, t.track.homography(), database[d.target])) {
                    t.track.Start(gray, *checked, database[d.target], true);
                    t.reanchored = true;
                }
            }
            continue;
        }
        // Finding asks for enough of the picture in the frame (find_rule.h:
        // its centre, half its area, a part large enough for a steady pose),
        // following only for its centre: a picture at the edge of the view
        // does not flicker. It also asks for one that looks like the picture
        // once aligned to its pixels (the features' homography is only a
        // first estimate, and sometimes wrong).
        if (!FindableUnder(d.homography, database[d.target], gray.size())) continue;
        const std::optional<cv::Mat> aligned =
            CheckFind(gray, d.homography, database[d.target], d.support);
        if (!aligned || !FindableUnder(*aligned, database[d.target], gray.size())) continue;
        d.homography = *aligned;
        found[d.target] = &d;
        t.track.Start(gray, d.homography, database[d.target]);
    }
    for (size_t i = 0; i < targets.size(); ++i) Report(i, found[i], time, deviceTrackerRunning);
    extended.Apply(gray, camera, deviceTrackerRunning, database, observations);
    previous = gray;
    ++frame;
}

void ImageTracker::Impl::Report(size_t i, const Detection* found, double time,
                                bool deviceTrackerRunning) {
    Target& t = targets[i];
    TargetObservation& o = observations[i];
    const TrackingStatus before = o.status;
    const TargetPicture& picture = database[i];
    bool followed = t.state == State::Followed;
    // The frame after a find follows freshly seeded points whose fit is still
    // settling: it keeps the find's status.
    const bool trusted =
        found || t.sinceFind == 1 ||
        (t.track.inliers() >= TRUSTED_INLIERS && t.track.reprojectionError() <= TRUSTED_ERROR);
    // A followed picture that loses its points across the frame's edge is
    // leaving the view, not badly estimated: it is lost as when it has left
    // (extended tracked on the last pose), not limited for the frames it
    // takes to go; it is found again once enough of it is in view.
    if (followed && !trusted &&
        !InsideFrame(ProjectCorners(t.track.homography(), picture.pixels), frameSize,
                     EDGE_PIXELS)) {
        t.state = State::Extended;
        followed = false;
    }
    t.untrustedFrames = followed && !trusted ? t.untrustedFrames + 1 : 0;
    // An outline that no longer shows the picture is never reported tracked.
    if (followed && !found && !t.track.confirmed())
        t.untrustedFrames = std::max(t.untrustedFrames, UNTRUSTED_FRAMES);
    if (found || followed) {
        if (found) {
            o.inliers = found->inliers;
            o.reprojectionError = 0;
        } else {
            o.inliers = t.track.inliers();
            o.reprojectionError = t.track.reprojectionError();
        }
        if (found) t.smoother.Reset();  // a find starts from what the detector saw
        if (found && t.state == State::None) {
            o.status = TrackingStatus::Detected;
        } else if (t.untrustedFrames < UNTRUSTED_FRAMES) {
            o.status = TrackingStatus::Tracked;
        } else {
            o.status = TrackingStatus::Limited;
        }
        t.sinceFind = found ? 1 : t.sinceFind + 1;
        t.state = State::Followed;
        t.limitedFrames = o.status == TrackingStatus::Limited ? t.limitedFrames + 1 : 0;
        if (t.limitedFrames > LIMITED_FRAMES) {
            t.state = State::None;
            t.limitedFrames = 0;
            o.status = TrackingStatus::NoPose;
            o.pose.reset();
        } else if (HasPose(o.status)) {
            const Corners smoothed = t.smoother.Filter(
                ProjectCorners(t.track.homography(), picture.pixels),
                o.status == TrackingStatus::Detected ? 0.0 : time - t.lastTime, t.reanchored);
            const std::optional<Pose> last = o.pose;
            o.pose =
                PoseFromCorners(smoothed, picture.widthMetres, picture.heightMetres, camera,
                                o.status == TrackingStatus::Detected || !last ? nullptr : &*last);
            t.lastTime = time;
        }
    } else if (t.state == State::Extended && deviceTrackerRunning && o.pose) {
        o.status = TrackingStatus::ExtendedTracked;
    } else {
        t.state = State::None;
        o.status = TrackingStatus::NoPose;
        o.pose.reset();
    }
    if (!HasPose(o.status) && o.status != TrackingStatus::ExtendedTracked) o.inliers = 0;
    if (o.pose) {
        const Corners c = CornersOfPose(*o.pose, picture.widthMetres, picture.heightMetres, camera);
        for (size_t k = 0; k < 4; ++k) o.corners[k] = {c[k].x, c[k].y};
    }
    o.changed = o.status != before;
    t.reanchored = false;
}

}  // namespace engine::ar

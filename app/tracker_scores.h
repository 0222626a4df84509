#pragma once
// The scores `vuruz evaluate` gives the image tracker on a session's camera
// video against the session's recorded statuses and poses (the truth):
// precision at 5 px of corner error, recall, frames from full view to found,
// false finds, jitter on still frames, milliseconds a frame, and how it keeps
// pictures that leave the frame and finds them again as they come back.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "error_plot.h"
#include "platform/ar/camera_intrinsics.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/planar_pose.h"
#include "platform/ar/replay/session.h"

namespace vuruz {

// A target as the scores see it: its name and printed size in metres.
struct ScoredTarget {
    std::string name;
    float width = 0, height = 0;
};

// What the video's frames are: their size in pixels, rate, and the camera.
struct ScoredVideo {
    int width = 0, height = 0;
    double frameRate = 30;
    engine::ar::CameraIntrinsics camera;  // resolved for the frame size
};

class TrackerScores {
  public:
    static constexpr double CORRECT_PIXELS = 5;  // a find within this of the truth is right

    // `details`, when given, takes one CSV row per frame and target (its
    // header first); with `plot` each target's error is kept for the plot.
    TrackerScores(const engine::ar::Session& truth, std::vector<ScoredTarget> targets,
                  const ScoredVideo& video, std::ostream* details, bool plot);

    // The truth's entries up to `time`: what the tracker is told (whether the
    // device tracker runs) before it looks at the frame at `time`.
    void TakeTruth(double time);
    bool trackerRunning() const { return _trackerRunning; }
    // The tracker's observations of the frame `number` (at `time`), which
    // took it `ms` milliseconds.
    void Score(int64_t number, double time, const std::vector<engine::ar::TargetObservation>& seen,
               double ms);

    double precision() const;
    double recall() const;
    // The printed table, "SESSION on VIDEO: N frames, T targets" and a line a score.
    std::string Table() const;
    const std::vector<ErrorSeries>& plotted() const { return _plotted; }

  private:
    // The truth of a target, and what the scores keep of it from frame to frame.
    struct Target {
        ScoredTarget target;
        engine::ar::TrackingStatus status = engine::ar::TrackingStatus::NoPose;
        std::optional<engine::ar::Pose> pose;
        bool fresh = false;  // detected by the truth in this frame's entries
        int waitingSince = -1;
        engine::ar::Corners lastTruthCorners{};
        std::optional<glm::vec2> lastOffset[4];
        bool everFound = false, wasOut = false;
        int backSince = -1, backWindow = 0;
        int outSince = -1;  // the frame it went out of view, this time
        std::optional<std::array<glm::vec2, 4>> lastPosedOffset;
    };
    // One target's observation in a frame, with the truth's corners.
    struct Look;

    void ScoreFind(Target& t, const Look& look);
    void ScoreJitter(Target& t, const Look& look);
    void ScoreOutOfView(Target& t, const Look& look);
    void ScoreComingBack(Target& t, const Look& look);

    const engine::ar::Session& _truth;
    std::vector<Target> _targets;
    std::map<std::string, size_t> _index;  // of each target by its name
    ScoredVideo _video;
    std::ostream* _details;
    bool _plot;
    std::vector<ErrorSeries> _plotted;
    size_t _next = 0;  // the truth's next entry
    bool _trackerRunning = true;

    long _unconfirmed = 0, _scored = 0, _correct = 0, _seen = 0, _hits = 0, _falseFinds = 0,
         _stillSamples = 0, _frames = 0;
    double _jitterSquares = 0, _msTotal = 0, _msWorst = 0;
    std::vector<int> _latencies;
    int _unfound = 0;
    // Out of view: frames where a picture the tracker has found is entirely
    // out of the frame; its outline's error there as a share of its size.
    // Back in view: frames from whole in view again to tracked within 5 px.
    std::vector<double> _outErrors, _outFacingErrors;
    std::vector<int> _backLatencies;
    long _outFrames = 0, _outPosed = 0, _neverBack = 0;
    // The same over the goals' span: the first OUT_SPAN_SECONDS of each time
    // a picture is away (a walk past leaves it behind for good, where no goal
    // is set).
    std::vector<double> _spanErrors;
    long _spanFrames = 0, _spanPosed = 0;
    double _largestJump = 0;
    int _jumpFrame = -1;
};

}  // namespace vuruz

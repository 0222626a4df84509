#include "evaluate_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "camera_tracking.h"
#include "content_location.h"
#include "error_plot.h"
#include "exit_codes.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/target_picture.h"
#include "platform/ar/replay/session_file.h"
#include "platform/media/media_error.h"
#include "platform/media/video_decoder.h"
#include "run_support.h"
#include "scene_targets.h"
#include "tracked_scene.h"
#include "tracker_scores.h"

namespace vuruz {

namespace fs = std::filesystem;
using namespace engine;

namespace {

int Usage(const std::string& message) {
    std::cerr << "vuruz evaluate: " << message << "\n";
    return EXIT_USAGE;
}

// An evaluation as the command line describes it: the scene and the truth.
struct EvaluateRun {
    ContentLocation where;
    ar::Session truth;
};

// The run the options describe, or the exit code of why not (printed). A
// session with problems throws its SessionError.
std::optional<EvaluateRun> DescribeRun(const EvaluateOptions& o, int& code) {
    std::optional<ContentLocation> where = LocateScene("evaluate", o.scene, o.root, code);
    if (!where) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(o.session, ec))
        return code = Usage("no such session file '" + o.session + "'"), std::nullopt;
    EvaluateRun run{std::move(*where), ar::LoadSession(o.session)};
    if (!o.plot.empty() && fs::path(o.plot).extension() != ".png")
        return code =
                   Usage("--plot '" + o.plot + "': the plot is a PNG picture (name it FILE.png)"),
               std::nullopt;
    // The outputs are tried before the run, which can take minutes.
    TryOutputFiles("evaluate", {o.plot, o.details});
    if (run.truth.camera.empty()) {
        std::cerr << run.truth.file << ": the session names no camera video to track on\n";
        return code = EXIT_CONTENT, std::nullopt;
    }
    return run;
}

// Runs the tracker over every frame of the video and scores it.
void ScoreFrames(VideoDecoder& video, CameraFrame& frame, ar::ImageTracker& tracker,
                 TrackerScores& scores, const ar::Session& truth) {
    try {
        while (NextCameraFrame(video, frame)) {
            const double time = frame.seconds();
            scores.TakeTruth(time);
            const std::vector<ar::TargetObservation>& seen =
                TrackCameraFrame(tracker, frame, scores.trackerRunning());
            scores.Score(frame.number(), time, seen, tracker.lastMs());
        }
    } catch (const MediaError& e) {
        throw MediaFault(truth.file, "camera video", e);
    }
}

// The table on stdout, and the plot when asked for: the exit code.
int Report(const EvaluateOptions& o, const TrackerScores& scores, const ar::Session& truth,
           double duration) {
    std::cout << scores.Table();
    if (o.plot.empty()) return EXIT_OK;
    char title[512];
    std::snprintf(title, sizeof title, "%s: corner error, precision at 5 px %.3f, recall %.3f",
                  truth.file.c_str(), scores.precision(), scores.recall());
    if (!WriteErrorPlot(o.plot, title, TrackerScores::CORRECT_PIXELS, duration, scores.plotted())) {
        std::cerr << "vuruz evaluate: cannot write the plot '" << o.plot << "'\n";
        return EXIT_RUNTIME;
    }
    return EXIT_OK;
}

}  // namespace

int RunEvaluate(const EvaluateOptions& o) {
    int code = EXIT_OK;
    const std::optional<EvaluateRun> run = DescribeRun(o, code);
    if (!run) return code;
    const ar::Session& truth = run->truth;
    TrackedScene scene(run->where, o.targets);
    ar::Validate(truth, ar::DeclaredTargetNames(scene.world()));
    const std::vector<ar::TrackerTarget> targets = scene.Targets();
    const std::unique_ptr<VideoDecoder> video =
        OpenVideoToTrack(truth.cameraPath, truth.file, "camera video");
    ar::ImageTracker tracker(targets, TrackerCamera(truth.intrinsics),
                             ar::CompiledTargets{o.targets, false});

    const VideoInfo info = video->info();
    std::vector<ScoredTarget> scored;
    for (size_t i = 0; i < targets.size(); ++i)
        scored.push_back({targets[i].name, targets[i].physicalWidth, tracker.PhysicalHeight(i)});
    const ScoredVideo seen{info.width, info.height, info.frameRate,
                           TrackerCamera(truth.intrinsics).Resolved(info.width, info.height)};
    std::ofstream details;
    if (!o.details.empty()) {
        details.open(o.details);
        if (!details) {
            std::cerr << "vuruz evaluate: cannot write '" << o.details << "'\n";
            return EXIT_RUNTIME;
        }
    }
    TrackerScores scores(truth, std::move(scored), seen, details.is_open() ? &details : nullptr,
                         !o.plot.empty());
    ScoreFrames(*video, scene.frame(), tracker, scores, truth);
    return Report(o, scores, truth, scene.frame().seconds());
}

}  // namespace vuruz

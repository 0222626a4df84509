#include "evaluate_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "content_location.h"
#include "error_plot.h"
#include "exit_codes.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/planar_pose.h"
#include "platform/ar/opencv/tracker_error.h"
#include "platform/ar/replay/session_file.h"
#include "platform/media/media_error.h"
#include "platform/media/video_decoder.h"
#include "platform/render/camera.h"
#include "run_support.h"
#include "scene_targets.h"
#include "tracked_scene.h"

namespace vuruz {

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr double CORRECT_PIXELS = 5;       // a find within this of the truth is right
constexpr double WRONG_PLACE_PIXELS = 50;  // a find this far off is somewhere else
constexpr double STILL_PIXELS = 0.25;      // truth corners moving less than this: a still frame

struct Truth {
    ar::TrackingStatus status = ar::TrackingStatus::NoPose;
    std::optional<ar::Pose> pose;
};

int Usage(const std::string& message) {
    std::cerr << "vuruz evaluate: " << message << "\n";
    return EXIT_USAGE;
}

double CornerError(const ar::Corners& a, const std::array<glm::vec2, 4>& b) {
    double worst = 0;
    for (size_t i = 0; i < 4; ++i)
        worst = std::max(worst, double(glm::length(glm::vec2(a[i].x, a[i].y) - b[i])));
    return worst;
}

}  // namespace

int RunEvaluate(const EvaluateOptions& o) {
    int code = EXIT_OK;
    const std::optional<ContentLocation> where = LocateScene("evaluate", o.scene, o.root, code);
    if (!where) return code;
    std::error_code ec;
    if (!fs::is_regular_file(o.session, ec))
        return Usage("no such session file '" + o.session + "'");
    ar::Session session;
    try {
        session = ar::LoadSession(o.session);
    } catch (const ar::SessionError& e) {
        std::cerr << e.what() << "\n";
        return EXIT_CONTENT;
    }
    if (!o.plot.empty() && fs::path(o.plot).extension() != ".png")
        return Usage("--plot '" + o.plot + "': the plot is a PNG picture (name it FILE.png)");
    // The outputs are tried before the run, which can take minutes.
    for (const std::string& output : {o.plot, o.details}) {
        std::string error, made;
        if (output.empty()) continue;
        if (!CanWrite(output, false, error, &made)) {
            std::cerr << "vuruz evaluate: " << error << "\n";
            return EXIT_RUNTIME;
        }
        if (!made.empty()) std::cerr << "vuruz evaluate: " << made << "\n";
    }
    if (session.camera.empty()) {
        std::cerr << session.file << ": the session names no camera video to track on\n";
        return EXIT_CONTENT;
    }

    std::optional<TrackedScene> scene;
    std::unique_ptr<ar::ImageTracker> tracker;
    std::unique_ptr<VideoDecoder> video;
    std::vector<ar::TrackerTarget> targets;
    try {
        scene.emplace(*where);
        ar::Validate(session, ar::DeclaredTargetNames(scene->world()));
        targets = scene->Targets();
        video = VideoDecoder::Open(session.cameraPath);
        // Frames too small to look in are refused here, not met frame by frame.
        if (std::string small = ar::PictureSizeFault(video->info().width, video->info().height);
            !small.empty())
            throw MediaError(session.cameraPath, small);
        tracker = std::make_unique<ar::ImageTracker>(targets, TrackerCamera(session.intrinsics),
                                                     ar::CompiledTargets{o.targets, false});
    } catch (const content::ContentError& e) {
        PrintProblems(e.problems());
        return EXIT_CONTENT;
    } catch (const ar::SessionError& e) {
        std::cerr << e.what() << "\n";
        return EXIT_CONTENT;
    } catch (const MediaError& e) {
        std::cerr << session.file << ": camera video " << e.what() << "\n";
        return EXIT_CONTENT;
    } catch (const ar::TrackerError& e) {
        std::cerr << e.what() << "\n";
        return EXIT_CONTENT;
    }

    const VideoInfo info = video->info();
    const ar::CameraIntrinsics camera =
        TrackerCamera(session.intrinsics).Resolved(info.width, info.height);
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < targets.size(); ++i) index[targets[i].name] = i;

    std::vector<Truth> truth(targets.size());
    std::vector<ar::Corners> lastTruthCorners(targets.size());
    std::vector<std::optional<glm::vec2>> lastOffset(targets.size() * 4);
    std::vector<int> waitingSince(targets.size(), -1);
    size_t next = 0;
    bool trackerRunning = true;
    long unconfirmed = 0, scored = 0, correct = 0, seen = 0, hits = 0, falseFinds = 0,
         stillSamples = 0, frames = 0;
    double jitterSquares = 0, msTotal = 0, msWorst = 0;
    std::vector<int> latencies;
    std::vector<ErrorSeries> plotted(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) plotted[i].target = targets[i].name;
    int unfound = 0;

    std::ofstream details;
    if (!o.details.empty()) {
        details.open(o.details);
        if (!details) {
            std::cerr << "vuruz evaluate: cannot write '" << o.details << "'\n";
            return EXIT_RUNTIME;
        }
        details << "frame,target,truth,tracker,corner_error,inliers,reprojection_error\n";
    }
    Image picture;
    int64_t number = 0;
    try {
        while (video->Next(&picture, number)) {
            const double time = double(number) / info.frameRate;
            std::vector<bool> fresh(targets.size(), false);
            for (; next < session.entries.size() && session.entries[next].time <= time + 1e-6;
                 ++next) {
                const ar::SessionEntry& e = session.entries[next];
                if (e.kind == ar::SessionEntryKind::DeviceTracker)
                    trackerRunning = e.available && e.active.value_or(true);
                if (e.kind != ar::SessionEntryKind::Target || !index.count(e.target)) continue;
                Truth& t = truth[index[e.target]];
                if (e.status == ar::TrackingStatus::Detected) fresh[index[e.target]] = true;
                t.status = e.status;
                if (e.pose) t.pose = e.pose;
                if (!ar::HasPose(e.status)) t.pose.reset();
            }
            const std::vector<ar::TargetObservation>& seenNow =
                tracker->Process(picture, time, trackerRunning);
            msTotal += tracker->lastMs();
            msWorst = std::max(msWorst, tracker->lastMs());
            ++frames;
            for (size_t i = 0; i < targets.size(); ++i) {
                const ar::TargetObservation& ob = seenNow[i];
                const Truth& t = truth[i];
                // A find is false where the truth puts the picture elsewhere;
                // where the truth has no pose it cannot say (the recording
                // acquires later and drops earlier than a tracker may).
                const bool truthSees = t.status == ar::TrackingStatus::Detected ||
                                       t.status == ar::TrackingStatus::Tracked;
                const bool finds = ob.status == ar::TrackingStatus::Detected ||
                                   ob.status == ar::TrackingStatus::Tracked;
                if (fresh[i]) waitingSince[i] = int(number);
                if (!truthSees && waitingSince[i] >= 0) {
                    ++unfound;
                    waitingSince[i] = -1;
                }
                ar::Corners truthCorners{};
                if (t.pose) {
                    const float w = targets[i].physicalWidth;
                    truthCorners =
                        ar::CornersOfPose(*t.pose, w, tracker->PhysicalHeight(i), camera);
                }
                const double err = t.pose && finds ? CornerError(truthCorners, ob.corners) : 1e9;
                if (details && (t.status != ar::TrackingStatus::NoPose ||
                                ob.status != ar::TrackingStatus::NoPose))
                    details << number << ',' << targets[i].name << ',' << ar::StatusName(t.status)
                            << ',' << ar::StatusName(ob.status) << ',' << (err < 1e9 ? err : -1)
                            << ',' << ob.inliers << ',' << ob.reprojectionError << '\n';
                if (!o.plot.empty())
                    plotted[i].samples.push_back({time, truthSees, finds, err < 1e9 ? err : -1});
                if (truthSees) {
                    ++seen;
                    if (finds) ++hits;
                    if (finds && waitingSince[i] >= 0) {
                        latencies.push_back(int(number) - waitingSince[i]);
                        waitingSince[i] = -1;
                    }
                }
                if (finds && truthSees) {
                    ++scored;
                    correct += err <= CORRECT_PIXELS;
                } else if (finds && t.pose && err > WRONG_PLACE_PIXELS) {
                    ++falseFinds;
                } else if (finds && !t.pose) {
                    ++unconfirmed;
                }
                // Jitter: how the tracker's error changes between still frames.
                bool still = t.pose && finds && lastOffset[i * 4].has_value();
                if (still)
                    for (size_t k = 0; k < 4; ++k)
                        still = still &&
                                cv::norm(truthCorners[k] - lastTruthCorners[i][k]) < STILL_PIXELS;
                for (size_t k = 0; k < 4; ++k) {
                    const std::optional<glm::vec2> offset =
                        t.pose && finds
                            ? std::optional<glm::vec2>(
                                  ob.corners[k] - glm::vec2(truthCorners[k].x, truthCorners[k].y))
                            : std::nullopt;
                    if (still) {
                        const glm::vec2 d = *offset - *lastOffset[i * 4 + k];
                        jitterSquares += glm::dot(d, d);
                        ++stillSamples;
                    }
                    lastOffset[i * 4 + k] = offset;
                }
                lastTruthCorners[i] = truthCorners;
            }
        }
    } catch (const MediaError& e) {
        std::cerr << session.file << ": camera video " << e.what() << "\n";
        return EXIT_CONTENT;
    }

    const double precision = scored ? double(correct) / double(scored) : 0;
    const double recall = seen ? double(hits) / double(seen) : 0;
    const int worstLatency =
        latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    double meanLatency = 0;
    for (int l : latencies) meanLatency += l;
    if (!latencies.empty()) meanLatency /= double(latencies.size());
    const double jitter = stillSamples ? std::sqrt(jitterSquares / double(stillSamples)) : 0;
    char table[1024];
    std::snprintf(
        table, sizeof table,
        "%s on %s: %ld frames, %zu targets\n"
        "  precision at 5 px     %.3f  (%ld of %ld finds)\n"
        "  recall                %.3f  (%ld of %ld frames in view)\n"
        "  frames to found       %d worst, %.2f mean  (%zu finds, %d never found)\n"
        "  false finds           %ld  (and %ld frames found where the truth has no pose)\n"
        "  jitter on still       %.3f px  (%ld corner samples)\n"
        "  ms per frame          %.2f mean, %.2f worst\n",
        session.file.c_str(), session.cameraPath.c_str(), frames, targets.size(), precision,
        correct, scored, recall, hits, seen, worstLatency, meanLatency, latencies.size(), unfound,
        falseFinds, unconfirmed, jitter, stillSamples, frames ? msTotal / double(frames) : 0,
        msWorst);
    std::cout << table;
    if (!o.plot.empty()) {
        char title[512];
        std::snprintf(title, sizeof title, "%s: corner error, precision at 5 px %.3f, recall %.3f",
                      session.file.c_str(), precision, recall);
        if (!WriteErrorPlot(o.plot, title, CORRECT_PIXELS, double(number) / info.frameRate,
                            plotted)) {
            std::cerr << "vuruz evaluate: cannot write the plot '" << o.plot << "'\n";
            return EXIT_RUNTIME;
        }
    }
    return EXIT_OK;
}

}  // namespace vuruz

/*
 * Plays a recorded session's camera video through the image tracker and scores what it finds
 * against the recording. RunEvaluate loads the scene and session and tries the output files first,
 * then walks the video: for each frame it brings the recorded truth up to the frame's time, runs
 * the tracker and updates the scores target by target. The per-target vectors share the order of
 * `targets`, and several hold state from the frame before, so the steps inside the loop depend on
 * their order. Details go to a CSV file on the way; the totals end in a printed table and, on
 * request, a plot.
 */
#include "evaluate_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/gtx/quaternion.hpp>
#include <iostream>
#include <map>
#include <opencv2/imgproc.hpp>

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
constexpr double OUT_SPAN_SECONDS = 5;     // the goals' span of a picture out of view

// What the recording last said of a target, held until its next entry. The pose is empty whenever
// the status carries none.
struct Truth {
    ar::TrackingStatus status = ar::TrackingStatus::NoPose;
    std::optional<ar::Pose> pose;
};

int Usage(const std::string& message) {
    std::cerr << "vuruz evaluate: " << message << "\n";
    return EXIT_USAGE;
}

// The worst of the four corners, not their mean: distances of 1, 2, 1 and 7 give 7. Both outlines
// must list their corners in the same order.
double CornerError(const ar::Corners& a, const std::array<glm::vec2, 4>& b) {
    double worst = 0;
    for (size_t i = 0; i < 4; ++i)
        worst = std::max(worst, double(glm::length(glm::vec2(a[i].x, a[i].y) - b[i])));
    return worst;
}

// Where a picture stands against the frame: whole in view, partly, or
// entirely out of it; Behind when a corner is behind the camera (its outline
// in pixels means nothing then).
enum class InView { Whole, Partly, Out, Behind };

InView Placement(const ar::Corners& c, const ar::Pose& pose, float width, float height,
                 cv::Size frame) {
    const float x = width * 0.5f, y = height * 0.5f;
    // The picture lies centred in its own plane, so its corners are at plus and minus half its
    // size; the camera looks along +z. Tested first, since the tests below need a usable outline.
    for (const glm::vec2 corner :
         {glm::vec2(-x, y), glm::vec2(x, y), glm::vec2(x, -y), glm::vec2(-x, -y)})
        if ((pose.position + pose.rotation * glm::vec3(corner, 0)).z <= 0.01f)
            return InView::Behind;
    const cv::Rect2f bounds(0, 0, float(frame.width), float(frame.height));
    bool whole = true;
    for (const cv::Point2f& p : c) whole = whole && bounds.contains(p);
    if (whole) return InView::Whole;
    // Corners alone cannot tell Partly from Out: a picture larger than the frame can have all four
    // outside and still fill it. So the shared area decides, and it must exceed one square pixel.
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
    // The shortest turn that brings the direction to the picture's centre onto the camera's axis;
    // it needs a truth position other than zero.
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
    // As a share of the size: 10 pixels on a diagonal of 200 give 0.05.
    return CornerError(a, seen) / OutlineSize(a);
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

}  // namespace

// Returns the process's exit code: usage faults, content faults and files that cannot be written
// each have their own. LocateScene runs outside the try blocks, so a ContentError from it goes on
// to the caller.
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
    // Tracker minus truth in the last frame, corner k of target i at i * 4 + k; empty where either
    // was missing.
    std::vector<std::optional<glm::vec2>> lastOffset(targets.size() * 4);
    // The frame where the recording detected the target and the tracker has yet to find it; -1
    // when nothing is awaited.
    std::vector<int> waitingSince(targets.size(), -1);
    // The first session entry not yet applied. It moves forward only, so entries must be in time
    // order.
    size_t next = 0;
    bool trackerRunning = true;
    long unconfirmed = 0, scored = 0, correct = 0, seen = 0, hits = 0, falseFinds = 0,
         stillSamples = 0, frames = 0;
    double jitterSquares = 0, msTotal = 0, msWorst = 0;
    std::vector<int> latencies;
    std::vector<ErrorSeries> plotted(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) plotted[i].target = targets[i].name;
    int unfound = 0;
    // Out of view: frames where a picture the tracker has found is entirely
    // out of the frame; its outline's error there as a share of its size.
    // Back in view: frames from whole in view again to tracked within 5 px.
    std::vector<bool> everFound(targets.size(), false), wasOut(targets.size(), false);
    std::vector<int> backSince(targets.size(), -1), backWindow(targets.size(), 0);
    std::vector<std::optional<std::array<glm::vec2, 4>>> lastPosedOffset(targets.size());
    std::vector<double> outErrors, outFacingErrors;
    // The same over the goals' span: the first OUT_SPAN_SECONDS of each time
    // a picture is away (a walk past leaves it behind for good, where no
    // goal is set).
    std::vector<double> spanErrors;
    std::vector<int> outSince(targets.size(), -1);
    long spanFrames = 0, spanPosed = 0;
    std::vector<int> backLatencies;
    long outFrames = 0, outPosed = 0, neverBack = 0;
    double largestJump = 0;
    int jumpFrame = -1;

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
            // From the frame's number, on the same clock as the entries: frame 45 at 30 frames a
            // second is 1.5 s.
            const double time = double(number) / info.frameRate;
            // Marks a detection among this frame's entries even if a later entry for the same
            // frame already overwrote the status.
            std::vector<bool> fresh(targets.size(), false);
            // The tolerance lets an entry stamped with the frame's own time count for this frame
            // despite rounding.
            for (; next < session.entries.size() && session.entries[next].time <= time + 1e-6;
                 ++next) {
                const ar::SessionEntry& e = session.entries[next];
                // An entry without an active value counts as active; an unavailable tracker never
                // does.
                if (e.kind == ar::SessionEntryKind::DeviceTracker)
                    trackerRunning = e.available && e.active.value_or(true);
                if (e.kind != ar::SessionEntryKind::Target || !index.count(e.target)) continue;
                Truth& t = truth[index[e.target]];
                if (e.status == ar::TrackingStatus::Detected) fresh[index[e.target]] = true;
                t.status = e.status;
                // An entry without a pose keeps the earlier one, unless its status has none, which
                // the next line clears.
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
                // A new detection restarts the wait. Set before the loss check, so a picture
                // detected and lost between two frames still counts as never found.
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
                // 1e9 stands for no error to measure: it fails the correct test by itself, but
                // would pass the wrong-place test, which therefore asks for a truth pose too.
                const double err = t.pose && finds ? CornerError(truthCorners, ob.corners) : 1e9;
                if (details && (t.status != ar::TrackingStatus::NoPose ||
                                ob.status != ar::TrackingStatus::NoPose))
                    details << number << ',' << targets[i].name << ',' << ar::StatusName(t.status)
                            << ',' << ar::StatusName(ob.status) << ','
                            << (t.pose && ob.pose && ar::HasPose(ob.status)
                                    ? CornerError(truthCorners, ob.corners)
                                    : -1)
                            << ',' << ob.inliers << ',' << ob.reprojectionError << '\n';
                if (!o.plot.empty())
                    plotted[i].samples.push_back({time, truthSees, finds, err < 1e9 ? err : -1});
                if (truthSees) {
                    ++seen;
                    if (finds) ++hits;
                    // Runs for a find in the very frame of detection as well, giving a latency of
                    // 0; detected at 100 and found at 104 gives 4.
                    if (finds && waitingSince[i] >= 0) {
                        latencies.push_back(int(number) - waitingSince[i]);
                        waitingSince[i] = -1;
                    }
                }
                // Precision covers finds while the truth sees the picture. Without sight but with
                // a truth pose, an error of 80 is a false find, and one of 20 is counted nowhere.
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
                // Each corner must have moved less than the limit since the last frame. A value in
                // lastOffset means that frame had a truth pose, so lastTruthCorners is filled.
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
                    // It is the change of offset that counts, so a constant bias adds nothing:
                    // from (1, 0) to (1.3, 0.4) the change is (0.3, 0.4) and adds 0.25.
                    if (still) {
                        const glm::vec2 d = *offset - *lastOffset[i * 4 + k];
                        jitterSquares += glm::dot(d, d);
                        ++stillSamples;
                    }
                    lastOffset[i * 4 + k] = offset;
                }
                lastTruthCorners[i] = truthCorners;

                // Wider than `finds`: any status with a pose will do, so poses the tracker carries
                // on while the picture is out of sight are scored too.
                const bool posed = ar::HasPose(ob.status) && ob.pose.has_value();
                const InView placement =
                    t.pose ? Placement(truthCorners, *t.pose, targets[i].physicalWidth,
                                       tracker->PhysicalHeight(i), {info.width, info.height})
                           : InView::Behind;
                // Frames with the picture behind the camera still count as out of view below, but
                // add no outline error.
                const bool scorable = t.pose && placement != InView::Behind;
                if (everFound[i] && t.pose &&
                    (placement == InView::Out || placement == InView::Behind)) {
                    ++outFrames;
                    // wasOut stays set until the picture is whole in view, so one that shows
                    // partly and leaves again goes on with the same absence and span.
                    if (!wasOut[i]) outSince[i] = int(number);
                    wasOut[i] = true;
                    // At 30 frames a second, a picture out since frame 100 is in the span up to
                    // and including frame 250.
                    if (double(number - outSince[i]) <= OUT_SPAN_SECONDS * info.frameRate) {
                        ++spanFrames;
                        if (posed) ++spanPosed;
                        if (posed && scorable)
                            spanErrors.push_back(CornerError(truthCorners, ob.corners) /
                                                 OutlineSize(truthCorners));
                    }
                    if (posed) ++outPosed;
                    if (posed && scorable)
                        outErrors.push_back(CornerError(truthCorners, ob.corners) /
                                            OutlineSize(truthCorners));
                    // Also for a picture behind the camera: the turn brings its centre in front
                    // again.
                    if (posed)
                        outFacingErrors.push_back(FacingError(*t.pose, *ob.pose,
                                                              targets[i].physicalWidth,
                                                              tracker->PhysicalHeight(i), camera));
                }
                // Coming back: from the first frame partly in view again to
                // a second after the picture is whole in view.
                const bool comingBack = wasOut[i] && placement == InView::Partly;
                // Counted down before it may be set, so the frame of return keeps the full window:
                // at 30 frames a second, a return at frame 200 covers 200 to 229.
                if (backWindow[i] > 0) --backWindow[i];
                if (wasOut[i] && placement == InView::Whole) {
                    wasOut[i] = false;
                    backWindow[i] = int(std::lround(info.frameRate));
                    // The last return was still waiting for a good find when this one began.
                    if (backSince[i] >= 0) ++neverBack;
                    backSince[i] = int(number);
                }
                // After the step above, so a picture tracked in the frame it comes back gives 0. A
                // pose alone is not enough; the find must be within 5 pixels.
                if (backSince[i] >= 0 && finds && err <= CORRECT_PIXELS) {
                    backLatencies.push_back(int(number) - backSince[i]);
                    backSince[i] = -1;
                }
                // A jump: how much the tracker's corners move against the
                // truth's from one frame with a pose to the next, while the
                // picture comes back into view (where the drift is taken in).
                std::optional<std::array<glm::vec2, 4>> offset;
                if (posed && (comingBack || backWindow[i] > 0)) {
                    offset.emplace();
                    for (size_t k = 0; k < 4; ++k)
                        (*offset)[k] =
                            ob.corners[k] - glm::vec2(truthCorners[k].x, truthCorners[k].y);
                    // Needs an offset from the frame just before, so the first frame of a return
                    // gives no jump. An offset going from (12, 0) to (2, 0) is a jump of 10.
                    if (lastPosedOffset[i])
                        for (size_t k = 0; k < 4; ++k) {
                            const double jump =
                                glm::length((*offset)[k] - (*lastPosedOffset[i])[k]);
                            if (jump > largestJump) {
                                largestJump = jump;
                                jumpFrame = int(number);
                            }
                        }
                }
                // Stored even when empty, so a frame without a pose ends the chain and no jump is
                // measured across the gap.
                lastPosedOffset[i] = offset;
                // Set last, so out-of-view counting starts with the frame after the first find.
                if (finds) everFound[i] = true;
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
    // Root mean square over the corner samples, four for each still frame of a target.
    const double jitter = stillSamples ? std::sqrt(jitterSquares / double(stillSamples)) : 0;
    char table[2048];
    // The arguments must keep the order and types of the format. Returns still waiting when the
    // video ends join those not tracked again. Text past the buffer is cut by snprintf.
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
        session.file.c_str(), session.cameraPath.c_str(), frames, targets.size(), precision,
        correct, scored, recall, hits, seen, worstLatency, meanLatency, latencies.size(), unfound,
        falseFinds, unconfirmed, jitter, stillSamples, frames ? msTotal / double(frames) : 0,
        msWorst, outFrames, outFrames ? double(outPosed) / double(outFrames) : 0,
        Quantile(outErrors, 0.5), Quantile(outErrors, 0.95), Quantile(outFacingErrors, 0.5),
        Quantile(outFacingErrors, 0.95), OUT_SPAN_SECONDS, spanFrames,
        spanFrames ? double(spanPosed) / double(spanFrames) : 0, Quantile(spanErrors, 0.5),
        Quantile(spanErrors, 0.95),
        backLatencies.empty() ? 0 : *std::max_element(backLatencies.begin(), backLatencies.end()),
        backLatencies.size(),
        neverBack +
            long(std::count_if(backSince.begin(), backSince.end(), [](int b) { return b >= 0; })),
        largestJump, jumpFrame);
    std::cout << table;
    // Drawn after the table is out, so a plot that cannot be written does not cost the figures.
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
    // The scores do not touch the exit code: a run with poor precision ends the same way.
    return EXIT_OK;
}

}  // namespace vuruz

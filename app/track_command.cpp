/*
 * Runs the image tracker over a whole video and saves its reports as a session. RunTrack checks
 * the options, loads the scene for its targets, opens the video and tries the output, then tracks
 * frame by frame into a Session held in memory. The header is filled in after tracking because its
 * length comes from the frame count, and the file is written last. Bad options and a failed write
 * become exit codes here; media errors and a scene without targets are thrown to the caller.
 */
#include "track_command.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "camera_tracking.h"
#include "content_location.h"
#include "exit_codes.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/replay/session_writer.h"
#include "platform/media/media_error.h"
#include "platform/media/video_decoder.h"
#include "run_support.h"
#include "scene_targets.h"
#include "tracked_scene.h"

namespace vuruz {

namespace fs = std::filesystem;
using namespace engine;

namespace {

int Usage(const std::string& message) {
    std::cerr << "vuruz track: " << message << "\n";
    return EXIT_USAGE;
}

// "FX,FY,CX,CY" (pixels, all more than 0) or one vertical field of view in
// degrees, more than 0 and less than 180.
std::optional<ar::CameraIntrinsics> ParseIntrinsics(const std::string& text) {
    std::vector<float> numbers;
    const char* at = text.data();
    const char* end = at + text.size();
    for (;;) {
        float v = 0;
        const auto r = std::from_chars(at, end, v);
        // from_chars also reads inf and nan, hence the isfinite test. Empty text fails here, and
        // so does a trailing comma, since no number follows it.
        if (r.ec != std::errc() || !std::isfinite(v) || v <= 0) return std::nullopt;
        numbers.push_back(v);
        at = r.ptr;
        if (at == end) break;
        if (*at++ != ',') return std::nullopt;
    }
    ar::CameraIntrinsics c;
    // 60 sets the field of view, and 800,800,320,240 sets focal 800,800 and principal 320,240. A
    // lone 180, or two or three numbers, falls to the last branch.
    if (numbers.size() == 1 && numbers[0] < 180) {
        c.verticalFov = numbers[0];
    } else if (numbers.size() == 4) {
        c.focal = {numbers[0], numbers[1]};
        c.principal = {numbers[2], numbers[3]};
    } else {
        return std::nullopt;
    }
    return c;
}

// A tracking run as the command line describes it.
struct TrackRun {
    ContentLocation where;
    std::optional<ar::CameraIntrinsics> intrinsics;  // --intrinsics
};

// The run the options describe, or the exit code of why not (printed).
std::optional<TrackRun> DescribeRun(const TrackOptions& o, int& code) {
    TrackRun run;
    // The comma in the return stores the exit code first and then yields nullopt.
    if (!o.intrinsics.empty() && !(run.intrinsics = ParseIntrinsics(o.intrinsics)))
        return code = Usage("--intrinsics '" + o.intrinsics +
                            "' is not FX,FY,CX,CY in pixels nor a vertical field of view in "
                            "degrees (more than 0, less than 180)"),
               std::nullopt;
    std::optional<ContentLocation> where = LocateScene("track", o.scene, o.root, code);
    if (!where) return std::nullopt;
    run.where = std::move(*where);
    std::error_code ec;
    // With ec, a path that cannot be examined counts as no video instead of throwing.
    if (!fs::is_regular_file(o.video, ec))
        return code = Usage("no such video '" + o.video + "'"), std::nullopt;
    return run;
}

// The tracker's reports over every frame of the video, as session entries
// (after the AR start); the number of frames.
int64_t TrackFrames(VideoDecoder& video, CameraFrame& frame, ar::ImageTracker& tracker,
                    ar::Session& session) {
    // The returned reference points into the vector and may dangle once another entry is added, so
    // each entry is filled before the next is made.
    auto entry = [&](double time, ar::SessionEntryKind kind) -> ar::SessionEntry& {
        ar::SessionEntry& e = session.entries.emplace_back();
        e.time = time;
        e.kind = kind;
        return e;
    };
    entry(0, ar::SessionEntryKind::ArStarted);
    int64_t frames = 0;
    try {
        while (NextCameraFrame(video, frame)) {
            const double time = frame.seconds();
            // A target found in frame 1, held in 2 and lost in 3 gives three entries; frame 4,
            // unchanged and without a pose, gives none. The entry for the loss has a status but no
            // pose.
            for (const ar::TargetObservation& ob : TrackCameraFrame(tracker, frame, true))
                if (const bool posed = ar::HasPose(ob.status) && ob.pose; ob.changed || posed) {
                    ar::SessionEntry& e = entry(time, ar::SessionEntryKind::Target);
                    e.target = ob.name;
                    e.status = ob.status;
                    if (posed) e.pose = ob.pose;
                }
            ++frames;
        }
    } catch (const MediaError& e) {
        throw MediaFault("vuruz track", "video", e);
    }
    return frames;
}

// The session's header: the camera as the session file's folder sees it,
// the screen and the length.
void DescribeCamera(ar::Session& session, const TrackOptions& o, const VideoInfo& info,
                    int64_t frames) {
    std::error_code ec;
    const fs::path out = fs::absolute(o.out);
    const std::string camera =
        fs::relative(fs::absolute(o.video), out.parent_path(), ec).generic_string();
    // Two Windows drives, for instance, have no relative path between them; the absolute path is
    // then stored.
    session.camera = ec || camera.empty() ? fs::absolute(o.video).string() : camera;
    session.screen = glm::ivec2(info.width, info.height);
    // 300 frames at 30 a second last 10 seconds.
    session.duration = double(frames) / info.frameRate;
}

}  // namespace

int RunTrack(const TrackOptions& o) {
    int code = EXIT_OK;
    const std::optional<TrackRun> run = DescribeRun(o, code);
    if (!run) return code;
    TrackedScene scene(run->where, o.targets);
    const std::vector<ar::TrackerTarget> targets = scene.TargetsTo("track");
    // TrackerCamera may read the scene's main camera, so the scene has to be loaded by now.
    ar::ImageTracker tracker(targets, TrackerCamera(run->intrinsics),
                             ar::CompiledTargets{o.targets, false});
    const std::unique_ptr<VideoDecoder> video = OpenVideoToTrack(o.video, "vuruz track", "video");
    // The output is tried before the run, which takes as long as the video.
    TryOutputFiles("track", {o.out});

    ar::Session session;
    // Stays unset when the option was not given, even though the tracker then uses the scene's
    // camera.
    session.intrinsics = run->intrinsics;
    const int64_t frames = TrackFrames(*video, scene.frame(), tracker, session);
    DescribeCamera(session, o, video->info(), frames);
    std::string error;
    if (!ar::WriteSession(session, fs::absolute(o.out).string(), error)) {
        std::cerr << "vuruz track: " << error << "\n";
        return EXIT_RUNTIME;
    }
    std::cout << o.out << ": " << frames << " frames, " << session.entries.size() << " entries\n";
    return EXIT_OK;
}

}  // namespace vuruz

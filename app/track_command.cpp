#include "track_command.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "content_location.h"
#include "exit_codes.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/tracker_error.h"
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
        if (r.ec != std::errc() || !std::isfinite(v) || v <= 0) return std::nullopt;
        numbers.push_back(v);
        at = r.ptr;
        if (at == end) break;
        if (*at++ != ',') return std::nullopt;
    }
    ar::CameraIntrinsics c;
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

}  // namespace

int RunTrack(const TrackOptions& o) {
    std::optional<ar::CameraIntrinsics> given;
    if (!o.intrinsics.empty() && !(given = ParseIntrinsics(o.intrinsics)))
        return Usage("--intrinsics '" + o.intrinsics +
                     "' is not FX,FY,CX,CY in pixels nor a vertical field of view in degrees "
                     "(more than 0, less than 180)");
    int code = EXIT_OK;
    const std::optional<ContentLocation> where = LocateScene("track", o.scene, o.root, code);
    if (!where) return code;
    std::error_code ec;
    if (!fs::is_regular_file(o.video, ec)) return Usage("no such video '" + o.video + "'");

    std::optional<TrackedScene> scene;
    std::unique_ptr<ar::ImageTracker> tracker;
    std::unique_ptr<VideoDecoder> video;
    std::vector<ar::TrackerTarget> targets;
    try {
        scene.emplace(*where, o.targets);
        targets = scene->Targets();
        if (targets.empty()) {
            std::cerr << (where->root / where->scene).generic_string()
                      << ": the scene declares no image target, there is nothing to track\n";
            return EXIT_CONTENT;
        }
        tracker = std::make_unique<ar::ImageTracker>(targets, TrackerCamera(given),
                                                     ar::CompiledTargets{o.targets, false});
        video = VideoDecoder::Open(o.video);
        // Frames too small to look in are refused here, not met frame by frame.
        if (std::string small = ar::PictureSizeFault(video->info().width, video->info().height);
            !small.empty())
            throw MediaError(o.video, small);
    } catch (const content::ContentError& e) {
        PrintProblems(e.problems());
        return EXIT_CONTENT;
    } catch (const MediaError& e) {
        std::cerr << "vuruz track: video " << e.what() << "\n";
        return EXIT_CONTENT;
    } catch (const ar::TrackerError& e) {
        std::cerr << e.what() << "\n";
        return EXIT_CONTENT;
    }

    // The output is tried before the run, which takes as long as the video.
    std::string error, made;
    if (!CanWrite(o.out, false, error, &made)) {
        std::cerr << "vuruz track: " << error << "\n";
        return EXIT_RUNTIME;
    }
    if (!made.empty()) std::cerr << "vuruz track: " << made << "\n";

    const VideoInfo info = video->info();
    ar::Session session;
    session.intrinsics = given;
    auto entry = [&](double time, ar::SessionEntryKind kind) -> ar::SessionEntry& {
        ar::SessionEntry& e = session.entries.emplace_back();
        e.time = time;
        e.kind = kind;
        return e;
    };
    entry(0, ar::SessionEntryKind::ArStarted);
    Image picture;
    int64_t number = 0, frames = 0;
    try {
        while (video->Next(&picture, number)) {
            const double time = double(number) / info.frameRate;
            for (const ar::TargetObservation& ob : tracker->Process(picture, time, true))
                if (const bool posed = ar::HasPose(ob.status) && ob.pose; ob.changed || posed) {
                    ar::SessionEntry& e = entry(time, ar::SessionEntryKind::Target);
                    e.target = ob.name;
                    e.status = ob.status;
                    if (posed) e.pose = ob.pose;
                }
            ++frames;
        }
    } catch (const MediaError& e) {
        std::cerr << "vuruz track: video " << e.what() << "\n";
        return EXIT_CONTENT;
    }
    // The camera as the session file's folder sees it.
    const fs::path out = fs::absolute(o.out);
    const std::string camera =
        fs::relative(fs::absolute(o.video), out.parent_path(), ec).generic_string();
    session.camera = ec || camera.empty() ? fs::absolute(o.video).string() : camera;
    session.screen = glm::ivec2(info.width, info.height);
    session.duration = double(frames) / info.frameRate;
    if (!ar::WriteSession(session, out.string(), error)) {
        std::cerr << "vuruz track: " << error << "\n";
        return EXIT_RUNTIME;
    }
    std::cout << o.out << ": " << frames << " frames, " << session.entries.size() << " entries\n";
    return EXIT_OK;
}

}  // namespace vuruz

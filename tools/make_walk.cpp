// Writes the recorded walk up the slope: the camera video (rendered with the
// engine's GL back end: the walkway, its walls and the printed pictures at
// their displays' poses) and the session file of the same walk (the taps, the
// device tracker, and every picture's tracking status with its pose in the AR
// camera's frame, frame by frame). Both come from one camera path, so the
// player's content lands where the video shows the pictures.
//
//     make_walk --content examples/slope
//
// (the scene, the pictures' folder and the outputs have defaults, see --help).
//
// The layout (which picture stands at which display, the display poses), the
// overlay's SceneChangeTime (which times the taps) and the camera's field of
// view are read from the scene file.
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "common/room.h"
#include "common/session_writer.h"
#include "common/slope_scene_facts.h"
#include "common/slope_targets.h"
#include "common/tracking_model.h"
#include "common/walk_path.h"
#include "common/walk_recorder.h"
#include "platform/core/engine.h"

using nlohmann::ordered_json;

int main(int argc, char** argv) {
    CLI::App app{"Writes the camera video and the session file of a walk up the slope."};
    std::string content, scene = "scenes/slope.scene.json", pictures = "targets",
                         video = "session/walk.mp4", session = "session/walk.json";
    int width = 540, height = 960, fps = 30;
    app.add_option("--content", content, "the example's content root")->required();
    app.add_option("--scene", scene, "the slope scene, relative to the content root");
    app.add_option("--pictures", pictures,
                   "folder of the printed pictures, relative to the content root");
    app.add_option("--video", video, "camera video to write, relative to the content root");
    app.add_option("--session", session, "session file to write, relative to the content root");
    app.add_option("--width", width, "video width in pixels")->check(CLI::Range(64, 4096));
    app.add_option("--height", height, "video height in pixels")->check(CLI::Range(64, 4096));
    CLI11_PARSE(app, argc, argv);

    try {
        const std::filesystem::path root(content);
        const slopetools::SlopeSceneFacts facts = slopetools::ReadSlopeSceneFacts(root, scene);
        const glm::vec2 screen(width, height);
        const slopetools::WalkPath path(facts, screen);
        const slopetools::CameraIntrinsics intrinsics{width, height, facts.verticalFov};
        slopetools::TrackingModel tracker(facts, intrinsics, glm::vec2(slopetools::PICTURE_WIDTH));

        const std::filesystem::path videoPath = root / video, sessionPath = root / session;
        std::filesystem::create_directories(sessionPath.parent_path());
        slopetools::WalkRecorder recorder({videoPath.string(), width, height, fps},
                                          facts.verticalFov, {0.78f, 0.84f, 0.9f, 1},
                                          {0.55f, 0.55f, 0.58f, 1});
        slopetools::BuildRoom(recorder.world(), facts, path, root / pictures,
                              slopetools::PICTURE_WIDTH);

        slopetools::SessionWriter out;
        out.Add(out.Entry(0, "arStarted"));
        const double dt = 1.0 / fps;
        const int frames = int(std::ceil(path.duration() * fps)) + 1;
        bool trackerRunning = true, found = false;
        size_t nextTap = 0, nextChange = 0;
        // The walk's course, for the summary: taps, tracker changes, and each
        // picture found, extended-tracked and lost.
        slopetools::WalkStory story;
        std::map<std::string, engine::ar::TrackingStatus> lastStatus;
        for (int i = 0; i < frames; ++i) {
            const double t = i * dt;
            const slopetools::CameraPose pose = path.PoseAt(t);
            recorder.Frame(pose);

            // What the SDK and the touch screen report in this frame. Entries
            // of frame i are timed i / fps: the replay fires them in the frame
            // whose clock reaches that time, the one showing video frame i.
            const auto& changes = path.trackerChanges();
            for (; nextChange < changes.size() && changes[nextChange].time <= t + 1e-9;
                 ++nextChange) {
                ordered_json e = out.Entry(t, "deviceTracker");
                e["available"] = true;
                e["active"] = changes[nextChange].active;
                out.Add(e);
                trackerRunning = changes[nextChange].active;
                story.Tell(t, std::string("device tracker ") + (trackerRunning ? "on" : "off"));
            }
            const auto& taps = path.taps();
            for (; nextTap < taps.size() && taps[nextTap].time <= t + 1e-9; ++nextTap) {
                ordered_json e = out.Entry(t, "tap");
                const glm::vec2 at = glm::round(taps[nextTap].position);
                e["position"] = {int(at.x), int(at.y)};
                out.Add(e);
                story.Tell(t, taps[nextTap].what);
            }
            for (const slopetools::TrackingReport& r : tracker.Frame(pose, trackerRunning)) {
                out.AddTarget(t, r.target, r.status, r.pose ? &*r.pose : nullptr);
                const auto last = lastStatus.find(r.target);
                const bool settling = r.status == engine::ar::TrackingStatus::Tracked &&
                                      last != lastStatus.end() &&
                                      last->second == engine::ar::TrackingStatus::Detected;
                if ((last == lastStatus.end() || last->second != r.status) && !settling)
                    story.Tell(t, r.target + " " + std::string(engine::ar::StatusName(r.status)));
                lastStatus[r.target] = r.status;
                // The slope controller switches the device tracker off when it
                // first shows content: from then on a picture that leaves the
                // view has no pose, until the recording turns the tracker on.
                if (!found && r.status == engine::ar::TrackingStatus::Detected)
                    found = true, trackerRunning = false;
            }
        }
        recorder.Close();
        out.Write(sessionPath.string(), videoPath.filename().string(), width, height,
                  (frames - 1) * dt);
        std::cout << videoPath.string() << ": " << frames << " frames\n"
                  << sessionPath.string() << ": " << out.count() << " entries\n";
        story.Print(std::cout);
    } catch (const std::exception& e) {
        std::cerr << "make_walk: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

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
// `--camera-alone` writes the same walk as a camera alone would see it, for
// `vuruz evaluate` to score a tracker that follows the camera from its frames:
// the device tracker is neither recorded nor switched off by the content,
// and a picture that has left the view stays extended tracked on its true
// pose (the truth of where its content belongs), e.g.
//
//     make_walk --content examples/slope --camera-alone
//         --video ../../build/slope_alone/walk.mp4 --session ../../build/slope_alone/walk.json
//
// The layout (which picture stands at which display, the display poses), the
// overlay's SceneChangeTime (which times the taps) and the camera's field of
// view are read from the scene file.
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "common/room.h"
#include "common/session_entries.h"
#include "common/slope_scene_facts.h"
#include "common/slope_targets.h"
#include "common/tracking_model.h"
#include "common/walk_path.h"
#include "common/walk_recorder.h"
#include "common/walk_session.h"
#include "modules/register_all_types.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes the camera video and the session file of a walk up the slope."};
    std::string content, scene = "scenes/slope.scene.json", pictures = "targets";
    slopetools::WalkOutputs outputs;
    app.add_option("--content", content, "the example's content root")->required();
    app.add_option("--scene", scene, "the slope scene, relative to the content root");
    app.add_option("--pictures", pictures,
                   "folder of the printed pictures, relative to the content root");
    slopetools::AddWalkOutputOptions(app, outputs);
    bool cameraAlone = false;
    app.add_flag("--camera-alone", cameraAlone,
                 "no device tracker: pictures out of view extended tracked on their true pose");
    CLI11_PARSE(app, argc, argv);
    // The scene is read through the content loader, which makes its classes by name.
    modules::RegisterAllTypes(engine::TypeRegistry::Get());

    try {
        const std::filesystem::path root(content);
        const slopetools::SlopeSceneFacts facts = slopetools::ReadSlopeSceneFacts(root, scene);
        const int width = outputs.width, height = outputs.height;
        const glm::vec2 screen(width, height);
        const slopetools::WalkPath path(facts, screen);
        const slopetools::CameraIntrinsics intrinsics{width, height, facts.verticalFov};
        slopetools::TrackingModel tracker(facts, intrinsics, glm::vec2(slopetools::PICTURE_WIDTH));

        slopetools::WalkRecorder recorder(outputs.Video(root), facts.verticalFov,
                                          {0.78f, 0.84f, 0.9f, 1}, {0.55f, 0.55f, 0.58f, 1});
        slopetools::BuildRoom(recorder.world(), facts, path, root / pictures,
                              slopetools::PICTURE_WIDTH);

        // The walk's course, for the summary: taps, tracker changes, and each
        // picture found, extended-tracked and lost.
        slopetools::WalkSession walk;
        bool trackerRunning = true, found = false;
        size_t nextTap = 0, nextChange = 0;
        // What the SDK and the touch screen report in each frame.
        walk.Record(recorder, path.camera(), [&](double t, const slopetools::CameraPose& pose) {
            const auto& changes = path.trackerChanges();
            for (; !cameraAlone && nextChange < changes.size() &&
                   changes[nextChange].time <= t + 1e-9;
                 ++nextChange) {
                trackerRunning = changes[nextChange].active;
                walk.Add(slopetools::DeviceTrackerEntry(t, trackerRunning));
                walk.story().Tell(t,
                                  std::string("device tracker ") + (trackerRunning ? "on" : "off"));
            }
            const auto& taps = path.taps();
            for (; nextTap < taps.size() && taps[nextTap].time <= t + 1e-9; ++nextTap) {
                walk.Add(slopetools::TapEntry(t, taps[nextTap].position));
                walk.story().Tell(t, taps[nextTap].what);
            }
            for (const slopetools::TrackingReport& r : tracker.Frame(pose, trackerRunning)) {
                walk.AddReport(t, r);
                // The slope controller switches the device tracker off when it
                // first shows content: from then on a picture that leaves the
                // view has no pose, until the recording turns the tracker on.
                if (!found && !cameraAlone && r.status == engine::ar::TrackingStatus::Detected)
                    found = true, trackerRunning = false;
            }
        });
        walk.Finish(root / outputs.session);
    } catch (const std::exception& e) {
        std::cerr << "make_walk: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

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
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/room.h"
#include "common/slope_scene_facts.h"
#include "common/slope_targets.h"
#include "common/tracking_model.h"
#include "common/walk_path.h"
#include "modules/register_all_types.h"
#include "platform/core/type_registry.h"
#include "platform/core/engine.h"
#include "platform/media/mp4_writer.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/render_texture.h"

namespace {

using nlohmann::ordered_json;

// To `decimals` places, as the nearest double, so that the file shows the
// short decimal ("45.833333", not "45.833332999999996").
double Round(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

ordered_json Vec(std::initializer_list<float> values, int decimals) {
    ordered_json a = ordered_json::array();
    for (float v : values) a.push_back(Round(v, decimals));
    return a;
}

class SessionWriter {
  public:
    void Add(ordered_json entry) { _entries.push_back(std::move(entry)); }
    ordered_json Entry(double time, const char* kind) {
        ordered_json e;
        // Six decimals: within the replay's 1e-6 s of the frame's clock.
        e["time"] = Round(time, 6);
        e["kind"] = kind;
        return e;
    }
    // One entry a line: the file stays readable and diffs stay small.
    void Write(const std::string& path, const std::string& camera, int w, int h,
               double duration) const {
        std::ofstream out(path);
        if (!out) throw std::runtime_error(path + ": cannot write the session");
        out << "{\n  \"format\": \"vuruz-session\",\n  \"camera\": " << ordered_json(camera).dump()
            << ",\n  \"screen\": [" << w << ", " << h
            << "],\n  \"duration\": " << ordered_json(Round(duration, 6)).dump()
            << ",\n  \"entries\": [\n";
        for (size_t i = 0; i < _entries.size(); ++i)
            out << "    " << _entries[i].dump() << (i + 1 < _entries.size() ? ",\n" : "\n");
        out << "  ]\n}\n";
        if (!out) throw std::runtime_error(path + ": write failed");
    }
    size_t count() const { return _entries.size(); }

  private:
    std::vector<ordered_json> _entries;
};

}  // namespace

int main(int argc, char** argv) {
    // The walk reads the slope scene, whose behaviours are made by class name.
    modules::RegisterAllTypes(engine::TypeRegistry::Get());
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
        slopetools::TrackingModel tracker(facts, intrinsics, slopetools::PICTURE_WIDTH);

        std::string why;
        auto device = engine::render::GlDevice::TryCreate(&why);
        if (!device) throw std::runtime_error("no GL device: " + why);
        engine::World world;
        engine::FrameRenderer renderer(world, *device, width, height);
        renderer.ambientColor = {0.55f, 0.55f, 0.58f, 1};
        slopetools::BuildRoom(world, facts, path, root / pictures, slopetools::PICTURE_WIDTH);
        engine::Node* cameraNode = world.CreateNode("WalkCamera");
        auto* camera = cameraNode->AddComponent<engine::Camera>();
        camera->tag = engine::Camera::MAIN_TAG;
        camera->fieldOfView = facts.verticalFov;
        camera->nearClipPlane = 0.05f;
        camera->farClipPlane = 60;
        camera->backgroundColor = {0.78f, 0.84f, 0.9f, 1};

        const std::filesystem::path videoPath = root / video, sessionPath = root / session;
        std::filesystem::create_directories(videoPath.parent_path());
        std::filesystem::create_directories(sessionPath.parent_path());
        // H.264 without sound, as the player writes its videos.
        engine::Mp4Options options;
        options.width = width;
        options.height = height;
        options.frameRate = fps;
        options.sound = false;
        std::unique_ptr<engine::Mp4Writer> writer =
            engine::Mp4Writer::Create(videoPath.string(), options);

        SessionWriter out;
        out.Add(out.Entry(0, "arStarted"));
        const double dt = 1.0 / fps;
        const int frames = int(std::ceil(path.duration() * fps)) + 1;
        bool trackerRunning = true, found = false;
        size_t nextTap = 0, nextChange = 0;
        // The walk's course, for the summary: taps, tracker changes, and each
        // picture found, extended-tracked and lost.
        std::vector<std::string> story;
        std::map<std::string, engine::ar::TrackingStatus> lastStatus;
        auto tell = [&](double t, const std::string& what) {
            char at[32];
            std::snprintf(at, sizeof at, "  %6.2f s  ", t);
            story.push_back(at + what);
        };
        for (int i = 0; i < frames; ++i) {
            const double t = i * dt;
            const slopetools::CameraPose pose = path.PoseAt(t);
            cameraNode->SetPosition(pose.position);
            cameraNode->SetRotation(pose.rotation);
            world.Step(dt);
            writer->WriteFrame(renderer.screen()->ReadPixels());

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
                tell(t, std::string("device tracker ") + (trackerRunning ? "on" : "off"));
            }
            const auto& taps = path.taps();
            for (; nextTap < taps.size() && taps[nextTap].time <= t + 1e-9; ++nextTap) {
                ordered_json e = out.Entry(t, "tap");
                const glm::vec2 at = glm::round(taps[nextTap].position);
                e["position"] = {int(at.x), int(at.y)};
                out.Add(e);
                tell(t, taps[nextTap].what);
            }
            for (const slopetools::TrackingReport& r : tracker.Frame(pose, trackerRunning)) {
                ordered_json e = out.Entry(t, "target");
                e["target"] = r.target;
                e["status"] = std::string(engine::ar::StatusName(r.status));
                if (r.pose) {
                    const glm::vec3 p = r.pose->position;
                    const glm::quat q = r.pose->rotation;
                    e["pose"] = {{"position", Vec({p.x, p.y, p.z}, 4)},
                                 {"quaternion", Vec({q.x, q.y, q.z, q.w}, 5)}};
                }
                out.Add(e);
                const auto last = lastStatus.find(r.target);
                const bool settling = r.status == engine::ar::TrackingStatus::Tracked &&
                                      last != lastStatus.end() &&
                                      last->second == engine::ar::TrackingStatus::Detected;
                if ((last == lastStatus.end() || last->second != r.status) && !settling)
                    tell(t, r.target + " " + std::string(engine::ar::StatusName(r.status)));
                lastStatus[r.target] = r.status;
                // The slope controller switches the device tracker off when it
                // first shows content: from then on a picture that leaves the
                // view has no pose, until the recording turns the tracker on.
                if (!found && r.status == engine::ar::TrackingStatus::Detected)
                    found = true, trackerRunning = false;
            }
        }
        writer->Close();
        out.Write(sessionPath.string(), videoPath.filename().string(), width, height,
                  (frames - 1) * dt);
        std::cout << videoPath.string() << ": " << frames << " frames\n"
                  << sessionPath.string() << ": " << out.count() << " entries\n";
        for (const std::string& line : story) std::cout << line << "\n";
    } catch (const std::exception& e) {
        std::cerr << "make_walk: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Writes the motion containers' recorded session: the camera video (rendered
// with the engine's GL back end: a room, a table and the four printed pictures
// lying on it in a row) and the session file of the same walk (each picture's
// tracking status with its pose in the AR camera's frame, frame by frame, and
// one tap). Both come from one camera path, so the player's content lands
// where the video shows the pictures.
//
//     make_container_walk --content examples/containers
//
// The course, every moment the manager has a rule for:
//   - a tap on the scene's "lost 0" test button before anything is found: a
//     loss before any find;
//   - the phone dips to each picture in turn, 0 to 3, and up again: four finds
//     in a row, each followed by the loss of the same picture;
//   - back to picture 0: the fifth find, the first of a new run;
//   - a slow pan from picture 0 to picture 1: 1 is found while 0 is still
//     seen, then 0 leaves the view and is lost;
//   - up again (1 lost), then a quick dip past picture 2: it is found and lost
//     within 0.3 s.
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "common/camera_path.h"
#include "common/session_entries.h"
#include "common/tabletop.h"
#include "common/tracking_model.h"
#include "common/walk_recorder.h"
#include "common/walk_session.h"

namespace {

using nlohmann::json;
using slopetools::CameraPath;
using TrackingStatus = engine::ar::TrackingStatus;

// What the walk reads from the scene file, which stays the one place where it
// is written down.
struct SceneFacts {
    std::vector<std::string> targets;  // in the order the scene lists them
    float pictureWidth = 0.2f;
    float verticalFov = 60;
    glm::vec2 buttonCanvas{0.0f};  // the test button's centre, canvas pixels from the bottom-left
    glm::vec2 canvasReference{1080, 1920};
};

void Collect(const json& node, SceneFacts& facts) {
    for (const json& c : node.value("components", json::array())) {
        const std::string cls = c.value("class", "");
        const json fields = c.value("fields", json::object());
        if (cls == "ImageTarget") {
            facts.targets.push_back(fields.at("targetName").get<std::string>());
            facts.pictureWidth = fields.value("physicalWidth", facts.pictureWidth);
        } else if (cls == "Camera" && fields.value("tag", "") == "MainCamera") {
            facts.verticalFov = fields.value("fieldOfView", facts.verticalFov);
        } else if (cls == "Canvas") {
            const json r = fields.value("referenceResolution", json::array({1080, 1920}));
            facts.canvasReference = {r[0].get<float>(), r[1].get<float>()};
        } else if (cls == "UIImage" && node.value("name", "") == "LostButton") {
            const json& rect = fields.at("rect");
            const json &lo = rect.at("offsetMin"), &hi = rect.at("offsetMax");
            facts.buttonCanvas = {(lo[0].get<float>() + hi[0].get<float>()) / 2,
                                  (lo[1].get<float>() + hi[1].get<float>()) / 2};
        }
    }
    for (const json& child : node.value("children", json::array())) Collect(child, facts);
}

SceneFacts ReadScene(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot read the scene");
    const json scene = json::parse(in);
    SceneFacts facts;
    for (const json& n : scene.at("nodes")) Collect(n, facts);
    if (facts.targets.size() != 4)
        throw std::runtime_error(file.string() + ": expected four image targets, found " +
                                 std::to_string(facts.targets.size()));
    if (facts.buttonCanvas == glm::vec2(0.0f))
        throw std::runtime_error(file.string() + ": no test button 'LostButton'");
    return facts;
}

// Where the phone is held over picture x, and where it looks while up.
constexpr float ABOVE = 0.78f, BACK = 0.66f;
glm::vec3 EyeOver(float x) {
    return {x, containertools::TABLE_HEIGHT + ABOVE, -BACK};
}
glm::vec3 Picture(float x) {
    return {x, containertools::TABLE_HEIGHT, 0};
}
glm::vec3 Up(float x) {
    return {x, 1.3f, 1.6f};  // the wall above the table: no picture in view
}

constexpr double TAP_AT = 0.8;

CameraPath Course(const std::vector<containertools::TablePicture>& pictures) {
    CameraPath path(0.35f);
    auto x = [&](size_t i) { return pictures[i].position.x; };
    path.Add(0, EyeOver(x(0)), Up(x(0)));
    path.Hold(1.5);
    // Four finds in a row, each with its loss.
    for (size_t i = 0; i < 4; ++i) {
        double t = path.endTime();
        path.Add(t + 0.8, EyeOver(x(i)), Picture(x(i)));
        path.Hold(2.6);
        t = path.endTime();
        path.Add(t + 0.8, EyeOver(x(i)), Up(x(i)));
        const size_t next = (i + 1) % 4;
        path.Add(t + 0.8 + (next == 0 ? 1.2 : 0.6), EyeOver(x(next)), Up(x(next)));
    }
    // The fifth find, then the pan to picture 1 over both.
    double t = path.endTime();
    path.Add(t + 0.8, EyeOver(x(0)), Picture(x(0)));
    path.Hold(2.6);
    const float middle = (x(0) + x(1)) / 2;
    t = path.endTime();
    path.Add(t + 2.0, EyeOver(middle), Picture(middle));
    path.Hold(1.0);
    t = path.endTime();
    path.Add(t + 1.2, EyeOver(x(1)), Picture(x(1)));
    path.Hold(2.0);
    t = path.endTime();
    path.Add(t + 0.8, EyeOver(x(1)), Up(x(1)));
    // The quick dip past picture 2.
    t = path.endTime();
    path.Add(t + 0.6, EyeOver(x(2)), Up(x(2)));
    path.Hold(0.6);
    t = path.endTime();
    path.Add(t + 0.22, EyeOver(x(2)), Picture(x(2)) + glm::vec3(0, 0, 0.05f));
    path.Add(t + 0.44, EyeOver(x(2)), Up(x(2)));
    path.Hold(1.6);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the camera video and the session file of the motion containers' walk."};
    std::string content, scene = "scenes/containers.scene.json";
    slopetools::WalkOutputs outputs;
    app.add_option("--content", content, "the example's content root")->required();
    app.add_option("--scene", scene, "the scene, relative to the content root");
    slopetools::AddWalkOutputOptions(app, outputs);
    CLI11_PARSE(app, argc, argv);

    try {
        const std::filesystem::path root(content);
        const int width = outputs.width, height = outputs.height;
        const SceneFacts facts = ReadScene(root / scene);
        const std::vector<containertools::TablePicture> pictures =
            containertools::LayPictures(facts.targets, root / "targets");
        slopetools::SlopeSceneFacts seen;
        for (const containertools::TablePicture& p : pictures)
            seen.pictures.push_back({p.targetName, 0, p.position, p.rotation});
        slopetools::TrackingModel tracker(seen, {width, height, facts.verticalFov},
                                          glm::vec2(facts.pictureWidth));
        const CameraPath path = Course(pictures);

        slopetools::WalkRecorder recorder(outputs.Video(root), facts.verticalFov,
                                          {0.75f, 0.78f, 0.82f, 1}, {0.55f, 0.55f, 0.58f, 1});
        containertools::BuildTabletop(recorder.world(), pictures, facts.pictureWidth);

        slopetools::WalkSession walk;
        // The canvas scales with the screen's width.
        const glm::vec2 tap = facts.buttonCanvas * (float(width) / facts.canvasReference.x);
        bool tapped = false, running = true;
        walk.Record(recorder, path, [&](double t, const slopetools::CameraPose& pose) {
            for (const slopetools::TrackingReport& r : tracker.Frame(pose, running)) {
                walk.Add(slopetools::TargetEntry(t, r.target, r.status, r.pose));
                if (r.status == TrackingStatus::Detected) {
                    running = false;  // the manager switches extended tracking off at a find
                    walk.story().Tell(t, r.target + " found");
                } else if (r.status == TrackingStatus::NoPose) {
                    walk.story().Tell(t, r.target + " lost");
                }
            }
            if (!tapped && t + 1e-9 >= TAP_AT) {
                walk.Add(slopetools::TapEntry(t, tap));
                walk.story().Tell(t, "tap on 'lost 0'");
                tapped = true;
            }
        });
        walk.Finish(root / outputs.session);
    } catch (const std::exception& e) {
        std::cerr << "make_container_walk: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Writes the VAT example's recorded session: the camera video (rendered with
// the engine's GL back end: the facade tools' street, with the printed flock
// picture on the building's front) and the session file of the same short
// walk (the picture's tracking status with its pose in the AR camera's frame,
// frame by frame). Both come from one camera path, so the player's crowd
// lands where the video shows the picture.
//
//     make_vat_walk --content examples/vat
//
// The course: looking along the street, then turning to the picture (found:
// the flock's timeline starts), resting on it with small shifts of weight
// while the flock shows and goes, then turning away across the road (lost).
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "common/camera_path.h"
#include "common/slope_scene_facts.h"
#include "common/street.h"
#include "common/tracking_model.h"
#include "common/walk_recorder.h"
#include "common/walk_session.h"

namespace {

using slopetools::CameraPath;

constexpr const char* TARGET_NAME = "Flock";
constexpr float PICTURE_SIZE = 0.8f;   // printed width and height, metres
constexpr float VERTICAL_FOV = 60.0f;  // the scene's AR camera
// Held before the picture, a little to its right, far enough back for the
// whole picture and the flock around it.
const glm::vec3 EYE(0.05f, 1.5f, -1.7f);
constexpr double TURNED_TO = 2.0;   // seconds: facing the picture
constexpr double TURN_AWAY = 15.0;  // seconds: starting to turn away
constexpr double END = 17.0;

CameraPath Path(const glm::vec3& picture) {
    CameraPath path(0.5f);  // a phone held up to a picture, steady
    path.Add(0, EYE, EYE + glm::vec3(2.2f, -0.6f, 0.6f));
    path.Hold(0.8);
    path.Add(TURNED_TO, EYE, picture);
    const glm::vec3 steps[] = {{-0.12f, 0.02f, 0.08f}, {0.1f, -0.03f, -0.05f}, {0, 0, 0}};
    double t = TURNED_TO;
    for (const glm::vec3& s : steps) {
        t += 4.0;
        path.Add(t - 1.5, path.endEye(), picture);
        path.Add(t, EYE + s, picture);
    }
    path.Add(TURN_AWAY, path.endEye(), picture);
    path.Add(TURN_AWAY + 0.8, path.endEye(), path.endEye() + glm::vec3(-2.4f, -0.2f, -0.9f));
    path.Hold(END - path.endTime());
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the camera video and the session file of the VAT example's walk."};
    std::string content, picture = std::string("targets/") + TARGET_NAME + ".png";
    slopetools::WalkOutputs outputs;
    app.add_option("--content", content, "the example's content root")->required();
    app.add_option("--picture", picture, "the printed picture, relative to the content root");
    slopetools::AddWalkOutputOptions(app, outputs);
    CLI11_PARSE(app, argc, argv);

    try {
        const std::filesystem::path root(content);
        const int width = outputs.width, height = outputs.height;
        const facadetools::PicturePlace place;
        const glm::vec2 size(PICTURE_SIZE, PICTURE_SIZE);
        slopetools::SlopeSceneFacts pictures;
        pictures.pictures.push_back({TARGET_NAME, 0, place.position, place.rotation});
        slopetools::TrackingModel tracker(pictures, {width, height, VERTICAL_FOV}, size);
        const CameraPath path = Path(place.position);

        slopetools::WalkRecorder recorder(outputs.Video(root), VERTICAL_FOV,
                                          {0.7f, 0.82f, 0.95f, 1}, {0.6f, 0.6f, 0.62f, 1});
        facadetools::BuildStreet(recorder.world(), root / picture, place, size);

        slopetools::WalkSession walk;
        const bool running = false;  // no device tracker: a picture out of view is lost
        walk.Record(recorder, path, [&](double t, const slopetools::CameraPose& pose) {
            for (const slopetools::TrackingReport& r : tracker.Frame(pose, running))
                walk.AddReport(t, r);
        });
        walk.Finish(root / outputs.session);
    } catch (const std::exception& e) {
        std::cerr << "make_vat_walk: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

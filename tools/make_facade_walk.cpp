// Writes the facade example's recorded session: the camera video (rendered with
// the engine's GL back end: a street, a building's front and the printed facade
// on it) and the session file of the same walk (the facade's tracking status
// with its pose in the AR camera's frame, frame by frame, the taps and the key
// presses). Both come from one camera path, so the player's content lands where
// the video shows the picture.
//
//     make_facade_walk --content examples/facade
//
// The course, timed by the series' animation lengths read from the scenes:
//   - looking along the street, then turning to the picture: found, the series
//     starts and runs round once unbroken (animations 0, 1, 2, then 0 again);
//   - five seconds into that second showing of animation 0, the phone turns
//     away across the road: the picture is lost; turned back, it is found and
//     animation 0 starts again from 0;
//   - a tap on the scene's found button 1 s into it restarts it, another 3 s
//     into the restarted one moves the series on;
//   - key N three times (the scene cycle: the sign, the player test, the series
//     again) and, in the player test, key P twice.
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include "common/camera_path.h"
#include "common/facade_layout.h"
#include "common/facade_scene_facts.h"
#include "common/session_entries.h"
#include "common/slope_scene_facts.h"
#include "common/street.h"
#include "common/tracking_model.h"
#include "common/walk_recorder.h"
#include "common/walk_session.h"
#include "modules/register_all_types.h"
#include "platform/core/type_registry.h"

namespace {

using slopetools::CameraPath;
using slopetools::TrackingModel;
using TrackingStatus = engine::ar::TrackingStatus;

// The walk's moments that hang on what the tracker reports.
struct Moments {
    double found = 0;    // the first find
    double refound = 0;  // the find after the loss
};

// Where the phone is held: before the picture, a little to its right.
const glm::vec3 EYE(0.15f, 1.5f, -2.0f);
constexpr double LOSS_INTO_ANIMATION = 5.0;  // seconds into animation 0's second showing
constexpr double TAP_RESTARTS = 1.0;         // a find 1 s in restarts the animation
constexpr double TAP_MOVES_ON = 3.0;         // one 3 s in moves the series on
constexpr double AWAY = 1.5, TURN = 0.8;     // seconds turned away, seconds to turn

class FacadeWalk {
  public:
    FacadeWalk(const facadetools::FacadeSceneFacts& facts, const facadetools::PicturePlace& place)
        : _facts(facts), _picture(place.position) {}

    // The course for the given moments; moments not known yet are estimates:
    // the keys before each moment never depend on it.
    CameraPath Path(const Moments& m) const {
        CameraPath path(0.5f);  // a phone held up to a picture, steadier than on a walk
        const glm::vec3 street = EYE + glm::vec3(2.2f, -0.7f, 0.5f);
        path.Add(0, EYE, street);
        path.Hold(1.6);
        path.Add(2.8, EYE, _picture);
        // Resting on the picture, shifting weight now and then.
        const double lossAt = m.found + _facts.StartOf(0, 1) + LOSS_INTO_ANIMATION;
        const double turnAt = lossAt - 0.1;  // the picture leaves the view early in the turn
        Drift(path, turnAt);
        const glm::vec3 eye = path.endEye();
        path.Add(turnAt + TURN, eye, eye + glm::vec3(-2.4f, -0.2f, -0.9f));
        path.Hold(AWAY);
        path.Add(path.endTime() + TURN, eye, _picture);
        Drift(path, m.refound + End());
        return path;
    }

    // Taps and keys after the refind, in the order they come.
    struct Input {
        double after;     // seconds after the refind
        std::string key;  // "n", "p", or empty for a tap on the found button
        std::string what;
    };
    std::vector<Input> Inputs() const {
        const double moveOn = TAP_RESTARTS + TAP_MOVES_ON;
        const double n1 = moveOn + 3.0;  // the next animation has run 3 s
        // The sign plays round once and a half; the shutters are started by P,
        // and restarted by P while they are open.
        const double n2 = n1 + 6.0, p1 = n2 + 1.5, p2 = p1 + 2.0, n3 = p2 + 3.5;
        return {{TAP_RESTARTS, "", "tap on 'found': the animation restarts"},
                {moveOn, "", "tap on 'found': the series moves on"},
                {n1, "n", "key N: the sign's scene"},
                {n2, "n", "key N: the player test"},
                {p1, "p", "key P: the shutters play"},
                {p2, "p", "key P: the shutters play again from 0"},
                {n3, "n", "key N: the series again"}};
    }
    // Seconds after the refind that the walk goes on for.
    double End() const { return Inputs().back().after + 4.0; }

  private:
    const facadetools::FacadeSceneFacts& _facts;
    glm::vec3 _picture;

    // Small steps about the place until `until`, every few seconds.
    void Drift(CameraPath& path, double until) const {
        const glm::vec3 steps[] = {
            {-0.3f, 0.02f, 0.12f}, {0.25f, -0.03f, -0.1f}, {0.05f, 0, 0.15f}, {0, 0, 0}};
        int i = 0;
        double t = path.endTime();
        while (t + 6.5 < until) {
            t += 5.0;
            path.Add(t - 1.5, path.endEye(), _picture);
            path.Add(t, EYE + steps[i++ % 4], _picture);
        }
        path.Add(until, path.endEye(), _picture);
    }
};

// Runs the tracker along `path` and returns the time of the n-th find.
std::optional<double> NthFind(const CameraPath& path, TrackingModel tracker, int n, int fps) {
    const double dt = 1.0 / fps;
    bool running = true;
    int finds = 0;
    for (int i = 0; i * dt <= path.duration(); ++i) {
        for (const slopetools::TrackingReport& r : tracker.Frame(path.PoseAt(i * dt), running)) {
            if (r.status != TrackingStatus::Detected) continue;
            running = false;  // the manager switches extended tracking off at a find
            if (++finds == n) return i * dt;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the camera video and the session file of the facade walk."};
    std::string content, base = "scenes/facade_seq.scene.json",
                         series = "scenes/facade_series.scene.json",
                         picture = std::string("targets/") + facadetools::TARGET_NAME + ".png";
    slopetools::WalkOutputs outputs;
    app.add_option("--content", content, "the example's content root")->required();
    app.add_option("--base", base, "the scene with the camera, relative to the content root");
    app.add_option("--series", series, "the series scene, relative to the content root");
    app.add_option("--picture", picture, "the printed picture, relative to the content root");
    slopetools::AddWalkOutputOptions(app, outputs);
    CLI11_PARSE(app, argc, argv);
    // The scene is read through the content loader, which makes its classes by name.
    modules::RegisterAllTypes(engine::TypeRegistry::Get());

    try {
        const std::filesystem::path root(content);
        const int width = outputs.width, height = outputs.height;
        const glm::vec2 screen(width, height);
        const facadetools::FacadeSceneFacts facts =
            facadetools::ReadFacadeSceneFacts(root, base, series, screen);
        const facadetools::PicturePlace place;
        const glm::vec2 size(facadetools::PICTURE_WIDTH, facadetools::PICTURE_HEIGHT);
        slopetools::SlopeSceneFacts pictures;
        pictures.pictures.push_back({facadetools::TARGET_NAME, 0, place.position, place.rotation});
        const TrackingModel tracker(pictures, {width, height, facts.verticalFov}, size);

        // The moments, each from a path whose keys up to it are final.
        const FacadeWalk walk(facts, place);
        Moments m{0, 60};
        const auto found = NthFind(walk.Path(m), tracker, 1, outputs.fps);
        if (!found) throw std::runtime_error("the walk never finds the picture");
        m.found = *found;
        m.refound = m.found + facts.StartOf(0, 1) + LOSS_INTO_ANIMATION + AWAY + 2 * TURN;
        const auto refound = NthFind(walk.Path(m), tracker, 2, outputs.fps);
        if (!refound) throw std::runtime_error("the walk never finds the picture again");
        m.refound = *refound;
        const CameraPath path = walk.Path(m);

        slopetools::WalkRecorder recorder(outputs.Video(root), facts.verticalFov,
                                          {0.7f, 0.82f, 0.95f, 1}, {0.6f, 0.6f, 0.62f, 1});
        facadetools::BuildStreet(recorder.world(), root / picture, place, size);

        slopetools::WalkSession session;
        const auto inputs = walk.Inputs();
        size_t nextInput = 0;
        TrackingModel live = tracker;
        bool running = true;
        session.Record(recorder, path, [&](double t, const slopetools::CameraPose& pose) {
            for (const slopetools::TrackingReport& r : live.Frame(pose, running)) {
                session.AddReport(t, r);
                if (r.status == TrackingStatus::Detected) running = false;
            }
            for (; nextInput < inputs.size() && m.refound + inputs[nextInput].after <= t + 1e-9;
                 ++nextInput) {
                const FacadeWalk::Input& in = inputs[nextInput];
                session.Add(in.key.empty() ? slopetools::TapEntry(t, facts.foundButton)
                                           : slopetools::KeyEntry(t, in.key));
                session.story().Tell(t, in.what);
            }
        });
        session.Finish(root / outputs.session);
    } catch (const std::exception& e) {
        std::cerr << "make_facade_walk: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

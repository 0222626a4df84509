// Writes walks that leave a printed picture and come back: short clips of a
// textured wall with one of the slope's pictures on it, seen by a hand-held
// camera that finds the picture, pans along the wall or turns away from it
// for a few seconds, and comes back to it. Each clip has the session of its
// truth (the picture's pose in the camera's frame every frame, in view or
// not), so that `vuruz evaluate` scores what a tracker does while the picture
// is out of view:
//
//     make_away_walks --content examples/slope --out build/away_walks
//     vuruz evaluate --scene examples/slope/scenes/slope.scene.json
//         --session build/away_walks/pan.json
//
// The frames are drawn with OpenCV, not rendered: the wall and the picture
// are flat, so each is warped by the exact homography of the camera's pose.
// The wall carries strokes, blobs and fine grain at several scales, as a
// real wall carries features to follow. The same seed writes the same clips.
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "common/camera_path.h"
#include "common/session_entries.h"
#include "common/slope_targets.h"
#include "common/truth_clip.h"

namespace {

namespace fs = std::filesystem;
using engine::ar::Pose;
using slopetools::CameraPath;
using slopetools::CameraPose;

constexpr float FIELD_OF_VIEW = 60;  // degrees, vertical
constexpr float FPS = 30;
// The wall: the plane z = 0 of the world (y up), seen from z < 0; its
// texture covers WALL_WIDTH x WALL_HEIGHT metres around the origin at
// WALL_PIXELS_PER_METRE, finer than a frame sees it from a metre away.
constexpr float WALL_WIDTH = 14, WALL_HEIGHT = 5, WALL_PIXELS_PER_METRE = 420;
constexpr float DISTANCE = 1.2f;  // metres from the wall

struct Walk {
    std::string name;
    int display = 1;  // which slope picture hangs at the wall's origin
    CameraPath path;
};

// The camera's pose as a 3x3 homography from a plane's points (x, y, 0 of
// the world, in metres) to frame pixels (y down), and whether the point is in
// front of the camera.
cv::Matx33d PlaneToFrame(const CameraPose& camera, double focal, cv::Size frame) {
    const glm::mat3 toCamera = glm::mat3_cast(glm::inverse(camera.rotation));
    const glm::vec3 c0 = toCamera[0], c1 = toCamera[1], t = -(toCamera * camera.position);
    const cv::Matx33d k(focal, 0, frame.width * 0.5, 0, -focal, frame.height * 0.5, 0, 0, 1);
    const cv::Matx33d m(c0.x, c1.x, t.x, c0.y, c1.y, t.y, c0.z, c1.z, t.z);
    return k * m;
}

class WallPainter {
  public:
    WallPainter(cv::Size size, const fs::path& pictures, uint64_t seed) : _size(size) {
        _focal = double(size.height) * 0.5 / std::tan(glm::radians(FIELD_OF_VIEW) * 0.5);
        _pictures = pictures;
        cv::RNG rng(seed);
        const cv::Size wall(int(WALL_WIDTH * WALL_PIXELS_PER_METRE),
                            int(WALL_HEIGHT * WALL_PIXELS_PER_METRE));
        // Fine grain under everything, as plaster or wallpaper has.
        cv::Mat grain(wall / 4, CV_8UC3);
        rng.fill(grain, cv::RNG::UNIFORM, 70, 180);
        cv::GaussianBlur(grain, grain, {0, 0}, 1.0);
        cv::resize(grain, _wall, wall, 0, 0, cv::INTER_CUBIC);
        for (int k = 0; k < 7400; ++k) {
            const cv::Scalar c(rng.uniform(20, 235), rng.uniform(20, 235), rng.uniform(20, 235));
            const cv::Point at(rng.uniform(0, wall.width), rng.uniform(0, wall.height));
            const int reach = rng.uniform(8, 90);
            switch (k % 3) {
                case 0:
                    cv::line(_wall, at,
                             at + cv::Point(rng.uniform(-reach, reach), rng.uniform(-reach, reach)),
                             c, rng.uniform(2, 7), cv::LINE_AA);
                    break;
                case 1:
                    cv::circle(_wall, at, reach / 3 + 2, c, cv::FILLED, cv::LINE_AA);
                    break;
                default:
                    cv::rectangle(_wall, at, at + cv::Point(reach / 2 + 3, reach / 3 + 3), c,
                                  cv::FILLED);
            }
        }
        cv::GaussianBlur(_wall, _wall, {0, 0}, 1.0);
    }

    void Load(int display) {
        const fs::path file = _pictures / (slopetools::TargetName(display) + ".png");
        _picture = cv::imread(file.string(), cv::IMREAD_COLOR);
        if (_picture.empty()) throw std::runtime_error(file.string() + ": cannot read the picture");
    }

    cv::Mat Frame(const CameraPose& camera) const {
        const cv::Matx33d plane = PlaneToFrame(camera, _focal, _size);
        // Wall texture pixels to wall metres, and the picture's pixels to its
        // place at the origin (its top along +y).
        const double m = 1.0 / WALL_PIXELS_PER_METRE;
        const cv::Matx33d wall(m, 0, -WALL_WIDTH * 0.5, 0, -m, WALL_HEIGHT * 0.5, 0, 0, 1);
        const double s = slopetools::PICTURE_WIDTH / double(_picture.cols);
        const cv::Matx33d picture(s, 0, -slopetools::PICTURE_WIDTH * 0.5, 0, -s,
                                  s * _picture.rows * 0.5, 0, 0, 1);
        cv::Mat frame;
        cv::warpPerspective(_wall, frame, cv::Mat(plane * wall), _size, cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(90, 96, 92));
        cv::warpPerspective(_picture, frame, cv::Mat(plane * picture), _size, cv::INTER_AREA,
                            cv::BORDER_TRANSPARENT);
        return frame;
    }

  private:
    cv::Size _size;
    double _focal = 0;
    fs::path _pictures;
    cv::Mat _wall, _picture;
};

// The camera's pose relative to the picture's, as the tracker reports it:
// the picture in the camera's frame.
Pose PictureInCamera(const CameraPose& camera) {
    const glm::quat inv = glm::inverse(camera.rotation);
    Pose p;
    p.position = inv * (glm::vec3(0) - camera.position);
    p.rotation = glm::normalize(inv);
    return p;
}

// Where the picture's corners fall, in frame pixels; false when one is behind
// the camera.
bool PictureCorners(const Pose& pose, double focal, cv::Size size, cv::Point2f out[4]) {
    const float h = slopetools::PICTURE_WIDTH * 0.5f;
    const glm::vec2 local[4] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 p = pose.position + pose.rotation * glm::vec3(local[i], 0);
        if (p.z < 0.05f) return false;
        out[i] = {float(size.width * 0.5 + focal * p.x / p.z),
                  float(size.height * 0.5 - focal * p.y / p.z)};
    }
    return true;
}

std::vector<Walk> Walks(float away) {
    const glm::vec3 front(0, 0, -DISTANCE);
    const glm::vec3 ahead(0, 0, 1);
    std::vector<Walk> walks;
    {
        // Along the wall, looking at it all the while: the picture slides out
        // of the view's side and the wall beside it fills the view.
        Walk w{"pan", 2, CameraPath(0.6f)};
        const glm::vec3 side(1.9f, 0.1f, -DISTANCE);
        w.path.Add(0, front, front + ahead);
        w.path.Add(1.0, front, front + ahead);
        w.path.Add(2.2, side, side + ahead, true);
        w.path.Add(2.2 + away, side, side + ahead);
        w.path.Add(3.4 + away, front, front + ahead, true);
        w.path.Hold(1.2);
        walks.push_back(std::move(w));
    }
    {
        // A step aside while turning away to the wall further along (40
        // degrees), then back.
        Walk w{"turn", 3, CameraPath(0.6f)};
        const glm::vec3 step(0.9f, 0, -DISTANCE), aside(1.9f, -0.15f, 0);
        w.path.Add(0, front, glm::vec3(0));
        w.path.Add(1.0, front, glm::vec3(0));
        w.path.Add(1.9, step, aside);
        w.path.Add(1.9 + away, step, aside);
        w.path.Add(2.8 + away, front, glm::vec3(0));
        w.path.Hold(1.2);
        walks.push_back(std::move(w));
    }
    return walks;
}

void Write(const Walk& walk, WallPainter& painter, cv::Size size, const fs::path& out) {
    painter.Load(walk.display);
    const int frames = int(std::floor(walk.path.duration() * FPS)) + 1;
    slopetools::TruthClip clip(out, walk.name, size, frames, FIELD_OF_VIEW);
    const double focal = double(size.height) * 0.5 / std::tan(glm::radians(FIELD_OF_VIEW) * 0.5);
    const std::string target = slopetools::TargetName(walk.display);
    bool found = false;
    int away = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = i / double(FPS);
        const CameraPose camera = walk.path.PoseAt(t);
        clip.Frame(painter.Frame(camera));
        // The truth: found once whole in view, tracked while its centre is
        // in view, extended tracked (on its true pose) otherwise.
        const Pose pose = PictureInCamera(camera);
        cv::Point2f c[4];
        const bool ahead = PictureCorners(pose, focal, size, c);
        bool whole = ahead, centre = ahead;
        cv::Point2f mid(0, 0);
        for (const cv::Point2f& p : c) {
            whole = whole && p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
            mid += p * 0.25f;
        }
        centre = centre && mid.x > 0 && mid.y > 0 && mid.x < size.width && mid.y < size.height;
        engine::ar::TrackingStatus status = engine::ar::TrackingStatus::NoPose;
        if (!found && whole) {
            status = engine::ar::TrackingStatus::Detected;
            found = true;
        } else if (found) {
            status = centre ? engine::ar::TrackingStatus::Tracked
                            : engine::ar::TrackingStatus::ExtendedTracked;
        }
        away += status == engine::ar::TrackingStatus::ExtendedTracked;
        clip.session().entries.push_back(slopetools::TargetEntry(
            t, target, status, found ? std::optional<Pose>(pose) : std::nullopt));
    }
    std::cout << clip.Close().string() << ": " << frames << " frames, " << target << " away for "
              << away << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes walks that leave a picture and come back: clips and truth sessions."};
    slopetools::TruthClipOptions options;
    float away = 2.5f;
    slopetools::AddTruthClipOptions(app, options, "walk", "seed of the wall's texture");
    app.add_option("--away", away, "seconds spent away from the picture")
        ->check(CLI::Range(0.0, 60.0));
    CLI11_PARSE(app, argc, argv);
    return slopetools::RunTruthClipTool("make_away_walks", options, [&](const auto& wanted) {
        WallPainter painter(options.size(), fs::path(options.content) / "targets", options.seed);
        for (const Walk& w : Walks(away))
            if (wanted(w.name)) Write(w, painter, options.size(), options.out);
    });
}

// Writes the image tracker's hard cases: short camera clips of the slope's
// printed pictures in trying conditions, each with the session file of its
// truth (every picture's pose, frame by frame), for `vuruz evaluate`:
//
//     make_hard_cases --content examples/slope --out build/hard_cases
//     vuruz evaluate --scene examples/slope/scenes/slope.scene.json
//         --session build/hard_cases/blur.json
//
// The frames are drawn with OpenCV, not rendered: every picture is warped by
// the exact homography of its pose, over a cluttered wall, then the case's
// trouble is applied (blur, a quick pan, noise, dark, glare, an occluder). A hand-held
// sway moves the camera a little every frame. The same seed writes the same
// clips.
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "common/picture_file.h"
#include "common/session_entries.h"
#include "common/slope_targets.h"
#include "common/truth_clip.h"
#include "platform/core/engine.h"

namespace {

namespace fs = std::filesystem;
using engine::ar::Pose;

constexpr float FIELD_OF_VIEW = 60;  // degrees, vertical

struct Placed {
    int display = 1;  // which slope picture
    Pose pose;        // in the camera's frame: +z ahead, y up; the picture faces -z
};

// One case: its pictures at frame `i` (of `frames`), and what is done to the
// frame once they are drawn.
struct Case {
    std::string name;
    int frames = 90;
    std::function<std::vector<Placed>(int i)> pictures;
    std::function<void(cv::Mat& frame, int i, cv::RNG& rng)> trouble;
};

Pose Facing(glm::vec3 position, float yawDegrees = 0) {
    Pose p;
    p.position = position;
    p.rotation = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    return p;
}

// A hand-held camera: the pictures sway a little around where they stand.
Pose Swayed(Pose p, int i, float amount = 1) {
    const float t = float(i) / 30.0f;
    p.position += amount * glm::vec3(0.02f * std::sin(1.3f * t), 0.015f * std::sin(0.9f * t + 1),
                                     0.03f * std::sin(0.7f * t + 2));
    p.rotation = glm::angleAxis(amount * glm::radians(2.0f) * std::sin(1.1f * t + 0.5f),
                                glm::normalize(glm::vec3(0.3f, 1, 0.2f))) *
                 p.rotation;
    return p;
}

class Painter {
  public:
    Painter(cv::Size size, const fs::path& pictures, uint64_t seed) : _size(size) {
        _focal = float(size.height) * 0.5f / std::tan(glm::radians(FIELD_OF_VIEW) * 0.5f);
        for (int d = 1; d <= 6; ++d) {
            const fs::path file = pictures / (slopetools::TargetName(d) + ".png");
            cv::Mat m = slopetools::ReadPictureBgr(file);
            _pictures[d] = m;
        }
        // The wall: a grey of some texture, strokes and blobs a detector may
        // try to match, none of them a picture.
        cv::RNG rng(seed);
        _wall = cv::Mat(size * 2, CV_8UC3, cv::Scalar(118, 122, 116));
        for (int k = 0; k < 160; ++k) {
            const cv::Scalar c(rng.uniform(60, 200), rng.uniform(60, 200), rng.uniform(60, 200));
            const cv::Point at(rng.uniform(0, _wall.cols), rng.uniform(0, _wall.rows));
            if (k % 2)
                cv::line(_wall, at, at + cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60)), c,
                         rng.uniform(1, 4), cv::LINE_AA);
            else
                cv::circle(_wall, at, rng.uniform(3, 25), c, cv::FILLED, cv::LINE_AA);
        }
        cv::GaussianBlur(_wall, _wall, {0, 0}, 1.2);
    }

    // The wall seen from frame `i`'s sway, with the pictures drawn on it.
    cv::Mat Frame(const std::vector<Placed>& placed, int i) const {
        const float t = float(i) / 30.0f;
        const cv::Point2f shift(float(_size.width) * 0.5f * (1 + 0.3f * std::sin(0.4f * t)),
                                float(_size.height) * 0.5f * (1 + 0.3f * std::cos(0.3f * t)));
        cv::Mat frame;
        cv::getRectSubPix(_wall, _size, shift + cv::Point2f(_size) * 0.5f, frame);
        for (const Placed& p : placed) {
            const cv::Mat& picture = _pictures.at(p.display);
            const std::vector<cv::Point2f> from{{0, 0},
                                                {float(picture.cols), 0},
                                                {float(picture.cols), float(picture.rows)},
                                                {0, float(picture.rows)}};
            cv::warpPerspective(picture, frame, cv::getPerspectiveTransform(from, Corners(p.pose)),
                                _size, cv::INTER_AREA, cv::BORDER_TRANSPARENT);
        }
        return frame;
    }

    // Where a picture at `pose` has its corners (top-left, top-right,
    // bottom-right, bottom-left), in frame pixels.
    std::vector<cv::Point2f> Corners(const Pose& pose) const {
        const float h = slopetools::PICTURE_WIDTH * 0.5f;
        std::vector<cv::Point2f> out;
        for (const glm::vec2 c :
             {glm::vec2(-h, h), glm::vec2(h, h), glm::vec2(h, -h), glm::vec2(-h, -h)}) {
            const glm::vec3 p = pose.position + pose.rotation * glm::vec3(c, 0);
            out.emplace_back(float(_size.width) * 0.5f + _focal * p.x / p.z,
                             float(_size.height) * 0.5f - _focal * p.y / p.z);
        }
        return out;
    }

    float focal() const { return _focal; }

  private:
    cv::Size _size;
    float _focal = 0;
    std::map<int, cv::Mat> _pictures;
    cv::Mat _wall;
};

void AddNoise(cv::Mat& frame, cv::RNG& rng, double sigma) {
    cv::Mat noise(frame.size(), CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    cv::Mat wide;
    frame.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(frame, CV_8UC3);
}

std::vector<Case> Cases(const Painter& painter, cv::Size size, int frames, int emptyFrames) {
    // The distance at which the printed picture spans `share` of the frame's height.
    const auto at = [&](float share, float height) {
        return painter.focal() * slopetools::PICTURE_WIDTH / (share * height);
    };
    const auto one = [](int display, Pose pose) {
        return [display, pose](int i) { return std::vector<Placed>{{display, Swayed(pose, i)}}; };
    };
    const auto none = [](cv::Mat&, int, cv::RNG&) {};
    const float h = float(size.height);
    std::vector<Case> cases;
    // Moving fast across the view: blurred along the way.
    cases.push_back({"blur", frames,
                     [d = at(0.45f, h)](int i) {
                         const float x = 0.25f * std::sin(float(i) / 30.0f * 2.2f);
                         return std::vector<Placed>{{1, Facing({x, 0, d})}};
                     },
                     [](cv::Mat& f, int i, cv::RNG&) {
                         // The picture moves up to ~20 px a frame: a kernel that long.
                         const int length =
                             5 + int(15 * std::abs(std::cos(float(i) / 30.0f * 2.2f)));
                         cv::Mat k = cv::Mat::zeros(1, length, CV_32F) + 1.0f / float(length);
                         cv::filter2D(f, f, -1, k);
                     }});
    // A quick pan to and fro: the picture's corners move up to 30 px within
    // one frame (sixteen and more over half the clip), smeared that far.
    const float panPixels = 30, panPeriod = 45;  // px a frame at the fastest; frames
    const float panReach = panPixels * panPeriod / (2 * float(CV_PI));  // px either side
    cases.push_back({"pan", frames,
                     [d = at(0.4f, h), panReach, panPeriod, &painter](int i) {
                         const float px = panReach * std::sin(2 * float(CV_PI) * i / panPeriod);
                         return std::vector<Placed>{{2, Facing({px * d / painter.focal(), 0, d})}};
                     },
                     [panPixels, panPeriod](cv::Mat& f, int i, cv::RNG&) {
                         const float speed =
                             panPixels * std::abs(std::cos(2 * float(CV_PI) * i / panPeriod));
                         const int length = 1 + int(speed);
                         cv::Mat k = cv::Mat::zeros(1, length, CV_32F) + 1.0f / float(length);
                         cv::filter2D(f, f, -1, k);
                     }});
    cases.push_back({"noise", frames, one(2, Facing({0, 0, at(0.45f, h)})),
                     [](cv::Mat& f, int, cv::RNG& rng) { AddNoise(f, rng, 18); }});
    cases.push_back(
        {"low_light", 90, one(3, Facing({0, 0, at(0.45f, h)})), [](cv::Mat& f, int, cv::RNG& rng) {
             f.convertTo(f, -1, 0.18, 0);  // a fifth of the light, amplified noise
             AddNoise(f, rng, 3);
         }});
    cases.push_back(
        {"glare", 90, one(4, Facing({0, 0, at(0.5f, h)})), [](cv::Mat& f, int i, cv::RNG&) {
             cv::Mat spot = cv::Mat::zeros(f.size(), CV_8UC3);
             const cv::Point c(f.cols / 2 + int(40 * std::sin(i / 20.0)), f.rows / 2);
             cv::circle(spot, c, f.rows / 7, cv::Scalar::all(255), cv::FILLED);
             cv::GaussianBlur(spot, spot, {0, 0}, f.rows / 14.0);
             cv::add(f, spot, f);
         }});
    cases.push_back({"oblique60", frames, one(5, Facing({0, 0, at(0.5f, h)}, 60)), none});
    cases.push_back({"small", frames, one(6, Facing({0, 0, at(1.0f / 8, h)})), none});
    cases.push_back(
        {"occluded", 90, one(1, Facing({0, 0, at(0.5f, h)})), [](cv::Mat& f, int, cv::RNG&) {
             // A post in front of the picture's right side: 30 % of it
             // (the picture spans half the frame's height, centred).
             const int side = f.rows / 2, right = (f.cols + side) / 2;
             cv::rectangle(f, {right - side * 3 / 10, 0}, {right + 12, f.rows},
                           cv::Scalar(60, 64, 70), cv::FILLED);
         }});
    cases.push_back({"several", frames,
                     [d = at(0.4f, h)](int i) {
                         const float x = 0.36f * d / 1.3f, y = 0.33f * d / 1.3f;
                         std::vector<Placed> out;
                         const glm::vec2 spots[4] = {{-x, y}, {x, y}, {-x, -y}, {x, -y}};
                         for (int k = 0; k < 4; ++k)
                             out.push_back({k + 1, Swayed(Facing({spots[k], d}), i, 0.5f)});
                         return out;
                     },
                     none});
    cases.push_back({"empty", emptyFrames, [](int) { return std::vector<Placed>{}; },
                     [](cv::Mat& f, int, cv::RNG& rng) { AddNoise(f, rng, 3); }});
    return cases;
}

void Write(const Case& c, const Painter& painter, cv::Size size, const fs::path& out,
           uint64_t seed) {
    slopetools::TruthClip clip(out, c.name, size, c.frames, FIELD_OF_VIEW);
    cv::RNG rng(seed);
    std::map<int, bool> shown;
    for (int i = 0; i < c.frames; ++i) {
        const std::vector<Placed> placed = c.pictures(i);
        cv::Mat frame = painter.Frame(placed, i);
        c.trouble(frame, i, rng);
        clip.Frame(frame);
        const double t = i / 30.0;
        for (const Placed& p : placed) {
            const bool first = !shown[p.display];
            shown[p.display] = true;
            clip.session().entries.push_back(slopetools::TargetEntry(
                t, slopetools::TargetName(p.display),
                first ? engine::ar::TrackingStatus::Detected : engine::ar::TrackingStatus::Tracked,
                p.pose));
        }
    }
    std::cout << clip.Close().string() << ": " << c.frames << " frames\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the image tracker's hard cases: clips and their truth sessions."};
    slopetools::TruthClipOptions options;
    int frames = 90, emptyFrames = 1800;
    slopetools::AddTruthClipOptions(app, options, "case",
                                    "seed of the wall, the noise and the sway");
    app.add_option("--frames", frames, "frames of each clip with pictures")
        ->check(CLI::Range(1, 100000));
    app.add_option("--empty-frames", emptyFrames, "frames of the clip with no picture")
        ->check(CLI::Range(1, 100000));
    CLI11_PARSE(app, argc, argv);
    return slopetools::RunTruthClipTool("make_hard_cases", options, [&](const auto& wanted) {
        const Painter painter(options.size(), fs::path(options.content) / "targets", options.seed);
        for (const Case& c : Cases(painter, options.size(), frames, emptyFrames))
            if (wanted(c.name)) Write(c, painter, options.size(), options.out, options.seed);
    });
}

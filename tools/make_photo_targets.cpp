// Writes a scene of printed pictures cut from the photographs that Debian's
// OpenCV documentation and scikit-image packages ship (phototools), with
// 640x480 test frames that show one of them or none over a wall of
// distractors from the same photographs, and the frames' truth:
//
//     make_photo_targets --count 1000 --frames 100 --out build/photo_targets
//
// writes OUT/targets/photoNNNN.png, OUT/photos.scene.json (an image target for
// each, 0.3 m wide), OUT/frames/frameNNNN.png and OUT/frames.json (for each
// frame its file, the target's name or null, and its outline's corners).
// The same seed writes the same files; the first N targets are the same for
// any --count.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "common/photo_targets.h"

int main(int argc, char** argv) {
    CLI::App app{"printed pictures cut from packaged photographs, and test frames"};
    int count = 100, frames = 40;
    uint64_t seed = 7;
    std::filesystem::path out;
    app.add_option("--count", count, "targets (1 to 1000)")->check(CLI::Range(1, 1000));
    app.add_option("--frames", frames, "test frames; a quarter of them show no target")
        ->check(CLI::Range(0, 100000));
    app.add_option("--seed", seed, "the seed");
    app.add_option("--out", out, "the folder to write")->required();
    CLI11_PARSE(app, argc, argv);
    try {
        const std::vector<std::filesystem::path> files = phototools::PhotoFiles();
        if (files.empty())
            throw std::runtime_error(
                "no photographs: install opencv-doc and python3-skimage (scripts/bootstrap)");
        const phototools::PhotoSet set =
            phototools::MakePhotoSet(phototools::ReadPhotos(files), count, seed);
        std::filesystem::create_directories(out / "targets");
        std::filesystem::create_directories(out / "frames");
        nlohmann::json objects = nlohmann::json::array();
        for (const phototools::PhotoTarget& t : set.targets) {
            cv::imwrite((out / "targets" / (t.name + ".png")).string(), t.bgr);
            const nlohmann::json fields{{"targetName", t.name},
                                        {"picture", "targets/" + t.name + ".png"},
                                        {"physicalWidth", 0.3}};
            objects.push_back({{"name", t.name},
                               {"components", {{{"class", "ImageTarget"}, {"fields", fields}}}}});
        }
        std::ofstream(out / "photos.scene.json")
            << nlohmann::json{{"nodes", {{{"name", "ImageTargets"}, {"children", objects}}}}}.dump(
                   2)
            << "\n";
        nlohmann::json truth = nlohmann::json::array();
        for (int i = 0; i < frames; ++i) {
            const int shown = i % 4 == 3 ? -1 : int((i * 7919L) % count);
            const phototools::PhotoFrame f =
                phototools::MakePhotoFrame(set, shown, seed * 7 + uint64_t(i));
            char name[32];
            std::snprintf(name, sizeof name, "frame%04d.png", i);
            cv::imwrite((out / "frames" / name).string(), f.bgr);
            nlohmann::json corners = nlohmann::json::array();
            for (const cv::Point2f& c : f.corners) corners.push_back({c.x, c.y});
            truth.push_back(
                {{"frame", std::string("frames/") + name},
                 {"target",
                  shown < 0 ? nlohmann::json() : nlohmann::json(set.targets[size_t(shown)].name)},
                 {"corners", shown < 0 ? nlohmann::json() : corners}});
        }
        std::ofstream(out / "frames.json") << truth.dump(1) << "\n";
        std::cout << "make_photo_targets: " << set.targets.size() << " targets from "
                  << files.size() << " photographs, " << frames << " frames in " << out.string()
                  << "\n";
    } catch (const std::exception& e) {
        std::cerr << "make_photo_targets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Writes the real-photo benchmark's frames with their truth, to look at or to
// feed another finder: pictures that Debian's packages ship, placed into
// other photos as a hand-held camera sees them, and target-absent frames
// (photoset, seeded; bench/real_photo_bench scores the finders on the same
// pairs).
//
//     make_real_photos --out build/real_photos [--pairs N] [--seed S]
//
// Each pair i is NNNN.png (grey, 640x480); truth.json lists, per pair, the
// target's photo file, whether it is in the frame, the homography from its
// pixels to the frame's and the view's parameters.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "common/real_photo_set.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes the real-photo benchmark's frames and their truth"};
    std::string out;
    int pairs = 420;
    uint64_t seed = 1;
    app.add_option("--out", out, "folder to write")->required();
    app.add_option("--pairs", pairs, "pairs to write")->check(CLI::Range(1, 100000));
    app.add_option("--seed", seed, "seed of the views");
    CLI11_PARSE(app, argc, argv);

    photoset::PhotoSet set;
    std::string error;
    if (!photoset::LoadPhotoSet(set, error)) {
        std::cerr << "make_real_photos: " << error << "\n";
        return 1;
    }
    std::filesystem::create_directories(out);
    nlohmann::ordered_json truth = nlohmann::json::array();
    for (int i = 0; i < pairs; ++i) {
        const photoset::Pair p = photoset::MakePair(set, seed, i);
        char name[32];
        std::snprintf(name, sizeof name, "%04d.png", i);
        const std::string path = (std::filesystem::path(out) / name).string();
        if (!cv::imwrite(path, p.seen.frame)) {
            std::cerr << "make_real_photos: " << path << ": cannot write the frame\n";
            return 1;
        }
        nlohmann::ordered_json entry;
        entry["frame"] = name;
        entry["target"] = set.targets[p.target].path.string();
        entry["present"] = p.present;
        if (p.present) {
            nlohmann::json h = nlohmann::json::array();
            for (int k = 0; k < 9; ++k) h.push_back(p.seen.homography.at<double>(k / 3, k % 3));
            entry["homography"] = h;
            entry["inView"] = p.seen.inView;
        }
        const engine::ar::ViewParameters& v = p.view;
        entry["view"] = {
            {"scale", v.scale},       {"rotation", v.rotation},   {"tilt", v.tilt},
            {"tiltAxis", v.tiltAxis}, {"occlusion", v.occlusion}, {"brightness", v.brightness},
            {"blur", v.blur},         {"noise", v.noise},         {"jpegQuality", v.jpegQuality}};
        truth.push_back(entry);
    }
    std::ofstream(std::filesystem::path(out) / "truth.json") << truth.dump(1) << "\n";
    std::cout << "make_real_photos: " << pairs << " pairs in " << out << "\n";
    return 0;
}

// Writes the glTF fuzz target's seeds that exercise skins, morph targets and
// animations: the fixtures the glTF tests use (common/gltf_fixtures.h).
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "common/gltf_fixtures.h"

// Builds four glTF texts in memory with the shared fixture functions, then writes each under its
// fixed name into the --out folder, stopping with exit code 1 at the first file that fails.
int main(int argc, char** argv) {
    CLI::App app{"Writes glTF seeds with skins, morph targets and animations."};
    std::string out;
    app.add_option("--out", out, "folder for the .gltf files (fuzz/corpus/gltf)")->required();
    CLI11_PARSE(app, argc, argv);
    std::filesystem::create_directories(out);
    const std::pair<const char*, std::string> files[] = {
        {"skinned_strip.gltf", slopetools::SkinnedStripGltf()},
        {"morphed_quad.gltf", slopetools::MorphedQuadGltf()},
        {"morphed_quad_sparse.gltf", slopetools::MorphedQuadGltf(true)},
        {"node_channels.gltf", slopetools::NodeChannelsGltf()},
    };
    for (const auto& [name, text] : files) {
        // Binary mode keeps the fixture's bytes as they are, with no newline translation on
        // Windows.
        std::ofstream file(std::filesystem::path(out) / name, std::ios::binary);
        file << text;
        // A stream that failed to open stays failed through the insertion, so this test after
        // writing also catches a failed open; files written in earlier rounds stay in the folder.
        if (!file) {
            std::cerr << "make_gltf_seeds: cannot write " << name << " in " << out << "\n";
            return 1;
        }
    }
    return 0;
}

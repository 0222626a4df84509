// Bakes a flapping bird into a vertex animation (docs/vat-format.md): an
// OpenEXR position texture, one row per frame and one texel per vertex, and
// its JSON sidecar with the frame count, vertex count, rate, bounding box and
// the bird's triangles. The bird is a diamond body of 6 vertices and two wings
// of 4 whose tips swing up and down once over the animation, the body bobbing
// against them; a small seeded flutter on the tips (the standard's mt19937
// and our own mapping to floats, so the files are the same wherever the tool
// is built) keeps the two wings from mirroring each other exactly.
//
//     make_vat --out examples/vat/bird.exr [--frames 24] [--seed 7]
#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <random>
#include <vector>

#include "platform/content/vat_file.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr int BODY_VERTICES = 6, WING_VERTICES = 4;
constexpr int VERTEX_COUNT = BODY_VERTICES + 2 * WING_VERTICES;
constexpr float WING_SPAN = 1.2f, WING_CHORD = 0.35f, FLAP_DEGREES = 50.0f, BOB = 0.08f;

// A float in [0, 1) from the generator's top 24 bits.
float Unit(std::mt19937& gen) {
    return float(gen() >> 8) * (1.0f / 16777216.0f);
}

// Vertices 0-5 the body (nose, tail, left, right, top, bottom), 6-9 the left
// wing (root front, root back, tip front, tip back), 10-13 the right wing.
std::vector<glm::vec3> Pose(float phase, float flutterLeft, float flutterRight) {
    const float bob = -BOB * std::sin(phase);
    std::vector<glm::vec3> v = {{0, bob, 0.5f},  {0, bob, -0.5f},        {-0.12f, bob, 0},
                                {0.12f, bob, 0}, {0, bob + 0.1f, 0.05f}, {0, bob - 0.1f, 0.05f}};
    for (float side : {-1.0f, 1.0f}) {
        const float flutter = side < 0 ? flutterLeft : flutterRight;
        const float angle = (FLAP_DEGREES * std::sin(phase) + flutter) * PI / 180.0f;
        const glm::vec3 root(side * 0.1f, bob, 0);
        const glm::vec3 tip =
            root + WING_SPAN * glm::vec3(side * std::cos(angle), std::sin(angle), 0);
        const glm::vec3 chord(0, 0, WING_CHORD * 0.5f);
        v.insert(v.end(), {root + chord, root - chord, tip + 0.5f * chord, tip - 0.5f * chord});
    }
    return v;
}

std::vector<uint32_t> Triangles() {
    std::vector<uint32_t> t = {
        0, 4, 2, 0, 3, 4, 0, 2, 5, 0, 5, 3,  // front half of the body
        1, 2, 4, 1, 4, 3, 1, 5, 2, 1, 3, 5,  // back half
    };
    for (uint32_t w : {6u, 10u}) t.insert(t.end(), {w, w + 1, w + 3, w, w + 3, w + 2});
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Bakes a flapping bird into a vertex animation texture (OpenEXR + JSON)"};
    std::string out;
    int frames = 24;
    unsigned seed = 7;
    app.add_option("--out", out, "the EXR to write; the sidecar goes beside it")->required();
    app.add_option("--frames", frames, "frames of one wing beat")->check(CLI::Range(1, 4096));
    app.add_option("--seed", seed, "seed of the wing-tip flutter");
    CLI11_PARSE(app, argc, argv);

    std::mt19937 gen(seed);
    std::vector<std::vector<glm::vec3>> poses;
    engine::content::VatInfo info;
    info.frameCount = frames;
    info.vertexCount = VERTEX_COUNT;
    info.fps = 30.0f;
    info.indices = Triangles();
    info.boundsMin = glm::vec3(1e9f);
    info.boundsMax = glm::vec3(-1e9f);
    for (int f = 0; f < frames; ++f) {
        const float flutterLeft = 4.0f * (Unit(gen) - 0.5f),
                    flutterRight = 4.0f * (Unit(gen) - 0.5f);
        poses.push_back(Pose(2.0f * PI * float(f) / float(frames), flutterLeft, flutterRight));
        for (const glm::vec3& p : poses.back()) {
            info.boundsMin = glm::min(info.boundsMin, p);
            info.boundsMax = glm::max(info.boundsMax, p);
        }
    }
    const glm::vec3 extent = info.boundsMax - info.boundsMin;
    engine::FloatImage texels(VERTEX_COUNT, frames);
    for (int f = 0; f < frames; ++f)
        for (int v = 0; v < VERTEX_COUNT; ++v) {
            const glm::vec3 p = poses[size_t(f)][size_t(v)] - info.boundsMin;
            float* t = texels.at(v, f);
            for (int a = 0; a < 3; ++a) t[a] = extent[a] > 0 ? p[a] / extent[a] : 0.0f;
            t[3] = 1.0f;
        }
    try {
        engine::content::WriteVatFiles(out, texels, info);
    } catch (const std::exception& e) {
        std::cerr << "make_vat: " << e.what() << "\n";
        return 1;
    }
    std::cout << "make_vat: " << frames << " frames of " << VERTEX_COUNT << " vertices -> " << out
              << "\n";
    return 0;
}

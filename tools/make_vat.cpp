// Bakes a flapping bird into a vertex animation (docs/vat-format.md): an
// OpenEXR position texture, one row per frame and one texel per vertex, and
// its JSON sidecar with the frame count, vertex count, rate, bounding box and
// the bird's triangles. The bird is a body of 8 vertices with a fanned tail of
// 3, and two wings of 5 that bend at the elbow: over the animation's one wing
// beat the inner wing swings down fast and back up slower, the outer wing
// following a little later so that it folds on the upstroke, while the body
// bobs against them and the tail tips. A small seeded flutter on the tips
// (the standard's mt19937 and our own mapping to floats, so the files are the
// same wherever the tool is built) keeps the two wings from mirroring each
// other exactly.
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
constexpr int BODY_VERTICES = 8, TAIL_VERTICES = 3, WING_VERTICES = 5;
constexpr int VERTEX_COUNT = BODY_VERTICES + TAIL_VERTICES + 2 * WING_VERTICES;
constexpr float INNER_WING = 0.6f, OUTER_WING = 0.7f;      // lengths
constexpr float INNER_SWING = 38.0f, OUTER_SWING = 30.0f;  // degrees each way
constexpr float OUTER_LAG = 0.9f;                          // radians behind the inner wing
constexpr float BOB = 0.06f;

// A float in [0, 1) from the generator's top 24 bits.
float Unit(std::mt19937& gen) {
    return float(gen() >> 8) * (1.0f / 16777216.0f);
}

// Vertices 0-7 the body (nose, crown, back, tail root, belly, left and right
// flank, chin), 8-10 the tail (left, middle, right tip), then each wing, left
// first: root front, root back, elbow front, elbow back, tip.
std::vector<glm::vec3> Pose(float phase, float flutterLeft, float flutterRight) {
    // The downstroke (phase 0 to pi) takes less of the beat than the upstroke.
    const float beat = phase - 0.35f * std::sin(phase);
    const glm::vec3 bob(0, -BOB * std::sin(beat), 0);
    std::vector<glm::vec3> v = {{0, 0, 0.55f},     {0, 0.09f, 0.35f}, {0, 0.11f, 0},
                                {0, 0.04f, -0.4f}, {0, -0.1f, 0.05f}, {-0.13f, 0, 0.1f},
                                {0.13f, 0, 0.1f},  {0, -0.05f, 0.35f}};
    const float tail = 0.05f * std::sin(beat + 1.0f);
    v.insert(
        v.end(),
        {{-0.14f, 0.03f + tail, -0.7f}, {0, 0.03f + tail, -0.75f}, {0.14f, 0.03f + tail, -0.7f}});
    for (glm::vec3& p : v) p += bob;
    for (float side : {-1.0f, 1.0f}) {
        const float flutter = side < 0 ? flutterLeft : flutterRight;
        const float inner = INNER_SWING * std::cos(beat) * PI / 180.0f;
        const float outer =
            inner + (OUTER_SWING * std::cos(beat - OUTER_LAG) + flutter) * PI / 180.0f;
        const glm::vec3 root = glm::vec3(side * 0.1f, 0.02f, 0) + bob;
        const glm::vec3 elbow = root +
                                INNER_WING * glm::vec3(side * std::cos(inner), std::sin(inner), 0) +
                                glm::vec3(0, 0, -0.05f);
        const glm::vec3 tip = elbow +
                              OUTER_WING * glm::vec3(side * std::cos(outer), std::sin(outer), 0) +
                              glm::vec3(0, 0, -0.25f);
        v.insert(v.end(), {root + glm::vec3(0, 0, 0.2f), root + glm::vec3(0, 0, -0.15f),
                           elbow + glm::vec3(0, 0, 0.12f), elbow + glm::vec3(0, 0, -0.18f), tip});
    }
    return v;
}

std::vector<uint32_t> Triangles() {
    std::vector<uint32_t> t = {
        0, 1, 5, 0, 5, 7,  0, 6, 1, 0, 7, 6,  // head
        1, 2, 5, 1, 6, 2,  2, 3, 5, 2, 6, 3,  // back
        4, 5, 3, 4, 3, 6,  4, 7, 5, 4, 6, 7,  // belly
        3, 8, 9, 3, 9, 10,                    // tail
    };
    for (uint32_t w : {11u, 16u})
        t.insert(t.end(), {w, w + 1, w + 3, w, w + 3, w + 2, w + 2, w + 3, w + 4});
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

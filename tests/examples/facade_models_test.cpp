// The facade's Blender-made characters (examples/facade/models, written by
// scripts/make-blender-content) and their reference silhouettes
// (tests/examples/silhouettes): the listing names the files' own animations and
// frames, each mask is what the listing says, the rest pose that the engine's
// glTF mesh reading gives, drawn under a listed camera by the listed pixel
// rule, covers what Blender's does, and every reference is what the file
// itself says (its skin, morph targets and animation channels evaluated here
// as glTF 2.0 defines them, independently of Blender).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "examples/gltf_silhouettes.h"
#include "platform/content/content_root.h"
#include "platform/content/gltf_mesh.h"
#include "platform/render/mesh.h"
#include "support/world_fixture.h"

using namespace silhouettes;

namespace {

TEST(FacadeModels, TheListingNamesEveryAnimationOfEveryFileAndItsMasksAreWhatItSays) {
    const json listing = Listing();
    const int size = listing.at("resolution").at(0).get<int>();
    ASSERT_EQ(listing.at("resolution").at(1).get<int>(), size);
    const double fps = listing.at("fps").get<double>();
    std::map<std::string, std::set<std::string>> listed;
    std::set<std::string> rests;
    for (const json& r : listing.at("references")) {
        const std::string file = r.at("file"), mask = r.at("mask");
        SCOPED_TRACE(mask);
        ASSERT_TRUE(fs::is_regular_file(kModels / file)) << file;
        const json gltf = GlbJson(kModels / file);
        if (r.at("animation").is_null()) {
            rests.insert(file);
        } else {
            const std::string name = r.at("animation");
            listed[file].insert(name);
            const json* animation = nullptr;
            for (const json& a : gltf.at("animations"))
                if (a.value("name", "") == name) animation = &a;
            ASSERT_NE(animation, nullptr) << file << " has no animation " << name;
            const double time = r.at("time").get<double>();
            EXPECT_NEAR(time * fps, r.at("frame").get<double>(), 1e-9);
            EXPECT_GE(time, 0.0);
            EXPECT_LE(time, AnimationEnd(gltf, *animation) + 1e-6);
        }
        const cv::Mat m = Mask(mask);
        ASSERT_FALSE(m.empty());
        ASSERT_EQ(m.type(), CV_8UC1);
        ASSERT_EQ(m.size(), cv::Size(size, size));
        int covered = 0;
        bool binary = true, onBorder = false;
        for (int row = 0; row < size; ++row)
            for (int col = 0; col < size; ++col) {
                const uchar v = m.at<uchar>(row, col);
                binary = binary && (v == 0 || v == 255);
                covered += v != 0;
                onBorder = onBorder ||
                           (v != 0 && (row == 0 || col == 0 || row == size - 1 || col == size - 1));
            }
        EXPECT_TRUE(binary);
        EXPECT_EQ(covered, r.at("covered").get<int>());
        EXPECT_GT(covered, 0);
        EXPECT_FALSE(onBorder) << "the character reaches the edge of the view";

        // The camera's three frames say the same: unit axes at right angles,
        // right-handed in glTF's frame (right x up = back), the node rotation
        // turning glTF's camera axes onto them, and the engine's the mirror in x.
        const json& c = r.at("camera");
        const json& g = c.at("gltf");
        const glm::dvec3 right = Vec(g.at("right")), up = Vec(g.at("up")),
                         forward = Vec(g.at("forward"));
        EXPECT_NEAR(glm::length(right), 1.0, 1e-9);
        EXPECT_NEAR(glm::length(up), 1.0, 1e-9);
        EXPECT_NEAR(glm::dot(right, up), 0.0, 1e-9);
        EXPECT_NEAR(glm::length(glm::cross(right, up) + forward), 0.0, 1e-9);
        const json& q = g.at("rotation");
        const glm::dquat turn(q[3].get<double>(), q[0].get<double>(), q[1].get<double>(),
                              q[2].get<double>());
        EXPECT_NEAR(glm::length(turn * glm::dvec3(1, 0, 0) - right), 0.0, 1e-5);
        EXPECT_NEAR(glm::length(turn * glm::dvec3(0, 1, 0) - up), 0.0, 1e-5);
        EXPECT_NEAR(glm::length(turn * glm::dvec3(0, 0, -1) - forward), 0.0, 1e-5);
        const Camera e = EngineCamera(c);
        const glm::dvec3 mirror(-1, 1, 1);
        EXPECT_EQ(e.position, Vec(g.at("translation")) * mirror);
        EXPECT_EQ(e.right, right * mirror);
        EXPECT_EQ(e.up, up * mirror);
        EXPECT_EQ(e.forward, forward * mirror);
    }
    // Every file has its rest pose and every one of its animations listed.
    for (const auto& entry : fs::directory_iterator(kModels)) {
        if (entry.path().extension() != ".glb") continue;
        const std::string file = entry.path().filename().string();
        SCOPED_TRACE(file);
        EXPECT_TRUE(rests.count(file)) << "no rest-pose reference";
        std::set<std::string> held;
        for (const json& a : GlbJson(entry.path()).value("animations", json::array()))
            held.insert(a.at("name").get<std::string>());
        EXPECT_FALSE(held.empty());
        EXPECT_EQ(listed[file], held);
    }
}

class FacadeModelRest : public vztest::WorldTest {};

// The engine reads a glTF mesh with x negated (into its left-handed frame);
// the listing's engine camera is the glTF one mirrored the same way. Read so,
// the rest pose covers Blender's mask; a reading that kept glTF's x (a mirror
// image) does not, since the camera looks from one side.
TEST_F(FacadeModelRest, TheEnginesReadingOfEachFileCoversBlendersRestSilhouette) {
    const json listing = Listing();
    const int size = listing.at("resolution").at(0).get<int>();
    const double minimum = listing.at("minimum_iou").get<double>();
    const engine::content::ContentRoot root(kSource / "examples/facade");
    int checked = 0;
    for (const json& r : listing.at("references")) {
        if (!r.at("animation").is_null()) continue;
        const std::string file = r.at("file");
        SCOPED_TRACE(file);
        std::string error;
        engine::Mesh* mesh = engine::content::ReadGltfMesh(root, kModels / file, file, error);
        ASSERT_NE(mesh, nullptr) << error;
        std::vector<uint32_t> indices;
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const auto& sub = mesh->GetIndices(s);
            indices.insert(indices.end(), sub.begin(), sub.end());
        }
        // The node's glTF matrix seen in the engine's frame: mirrored on both sides.
        const glm::dmat4 flip = glm::scale(glm::dmat4(1.0), glm::dvec3(-1, 1, 1));
        const glm::dmat4 world = flip * RestMatrix(ReadGlb(kModels / file)) * flip;
        const Camera camera = EngineCamera(r.at("camera"));
        const cv::Mat reference = Mask(r.at("mask"));
        struct Case {
            const char* name;
            glm::dvec3 read;  // what multiplies each vertex as read
            bool matches;
        };
        const Case cases[] = {{"as the engine reads it", {1, 1, 1}, true},
                              {"with glTF's x kept", {-1, 1, 1}, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<glm::dvec3> points;
            for (const glm::vec3& v : mesh->vertices())
                points.push_back(glm::dvec3(world * glm::dvec4(glm::dvec3(v) * c.read, 1.0)));
            const double iou = Iou(Coverage(points, indices, camera, size), reference);
            if (c.matches)
                EXPECT_GE(iou, minimum);
            else
                EXPECT_LT(iou, minimum);
        }
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the listing has no rest-pose reference";
}

// Each reference's coverage as `reading` draws the file's pose at its time,
// under its engine camera, against its mask: the IoU of each.
std::map<std::string, double> Ious(const Reading& reading) {
    const json listing = Listing();
    const int size = listing.at("resolution").at(0).get<int>();
    std::map<std::string, Glb> files;
    std::map<std::string, double> out;
    for (const json& r : listing.at("references")) {
        const std::string file = r.at("file"), mask = r.at("mask");
        SCOPED_TRACE(mask);
        if (!files.count(file)) files[file] = ReadGlb(kModels / file);
        const Glb& glb = files[file];
        json still = {{"channels", json::array()}, {"samplers", json::array()}};
        const json* animation = &still;
        if (!r.at("animation").is_null() && reading.animation)
            for (const json& a : glb.gltf.at("animations"))
                if (a.value("name", "") == r.at("animation").get<std::string>()) animation = &a;
        const double time = r.at("time").is_null() ? 0.0 : r.at("time").get<double>();
        std::vector<glm::dvec3> points;
        std::vector<uint32_t> indices;
        PosedMesh(glb, PoseAt(glb, *animation, time), reading, points, indices);
        EXPECT_FALSE(indices.empty());
        out[mask] = Iou(Coverage(points, indices, EngineCamera(r.at("camera")), size), Mask(mask));
    }
    return out;
}

// Every reference is the file's own pose at its time, evaluated here as glTF
// defines it (not by Blender): a player that reads the .glb right draws these
// masks. And the references see the faults they are for: a reading that drops
// the clip, the morph weights or the skin, or moves a skinned mesh by its own
// node too, misses at least one of them.
TEST(FacadeModels, EachReferenceIsWhatItsFileSaysAtItsTime) {
    const double minimum = Listing().at("minimum_iou").get<double>();
    for (const auto& [mask, iou] : Ious({})) EXPECT_GE(iou, minimum) << mask;
    struct Fault {
        const char* name;
        Reading reading;
    };
    const Fault faults[] = {
        {"the clip not played", {.animation = false}},
        {"the morph weights not applied", {.morphs = false}},
        {"the skin not applied", {.skin = false}},
        {"the skinned mesh's node applied too", {.skinnedNode = true}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        double worst = 1.0;
        for (const auto& [mask, iou] : Ious(f.reading)) worst = std::min(worst, iou);
        EXPECT_LT(worst, minimum);
    }
}

}  // namespace

// The facade's Blender-made characters (examples/facade/models, written by
// scripts/make-blender-content) and their reference silhouettes
// (tests/examples/silhouettes): the listing names the files' own animations and
// frames, each mask is what the listing says, and the rest pose that the
// engine's glTF mesh reading gives, drawn under a listed camera by the listed
// pixel rule, covers what Blender's does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/content/content_root.h"
#include "platform/content/gltf_mesh.h"
#include "platform/math/math.h"
#include "platform/render/mesh.h"
#include "support/world_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kSource = VUZ_SOURCE_DIR;
const fs::path kModels = kSource / "examples/facade/models";
const fs::path kReferences = kSource / "tests/examples/silhouettes";

json Listing() {
    std::ifstream in(kReferences / "silhouettes.json");
    EXPECT_TRUE(in) << "no silhouettes.json";
    return json::parse(in);
}

// A .glb file's JSON chunk and its binary chunk.
struct Glb {
    json gltf;
    std::string bin;
};

Glb ReadGlb(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GE(bytes.size(), 20u) << file;
    EXPECT_EQ(bytes.substr(0, 4), "glTF") << file;
    if (bytes.size() < 20) return {json::object(), ""};
    uint32_t length = 0, binLength = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    Glb glb{json::parse(bytes.substr(20, length)), ""};
    const size_t bin = 20 + length;
    if (bytes.size() >= bin + 8) {
        std::memcpy(&binLength, bytes.data() + bin, 4);
        glb.bin = bytes.substr(bin + 8, binLength);
    }
    return glb;
}

json GlbJson(const fs::path& file) {
    return ReadGlb(file).gltf;
}

glm::dvec3 Vec(const json& v) {
    return {v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>()};
}

// The end of an animation: its samplers' last input time.
double AnimationEnd(const json& gltf, const json& animation) {
    double end = 0;
    for (const json& s : animation.at("samplers"))
        end = std::max(
            end, gltf.at("accessors").at(s.at("input").get<int>()).at("max").at(0).get<double>());
    return end;
}

// A node's matrix from its own transform (glTF: translation, rotation, scale,
// or a column-major matrix).
glm::dmat4 Local(const json& node) {
    if (node.contains("matrix")) {
        glm::dmat4 m(1.0);
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = node["matrix"][i].get<double>();
        return m;
    }
    const glm::dvec3 t = node.contains("translation") ? Vec(node["translation"]) : glm::dvec3(0);
    const glm::dvec3 s = node.contains("scale") ? Vec(node["scale"]) : glm::dvec3(1);
    glm::dquat r(1, 0, 0, 0);
    if (node.contains("rotation")) {
        const json& q = node["rotation"];
        r = glm::dquat(q[3].get<double>(), q[0].get<double>(), q[1].get<double>(),
                       q[2].get<double>());
    }
    return glm::dmat4(engine::math::TRS(glm::vec3(t), glm::quat(r), glm::vec3(s)));
}

// The world matrix of every node, in glTF's frame.
std::vector<glm::dmat4> Worlds(const json& gltf) {
    const json& nodes = gltf.at("nodes");
    std::map<int, int> parent;
    for (int i = 0; i < int(nodes.size()); ++i)
        for (const json& c : nodes[i].value("children", json::array())) parent[c.get<int>()] = i;
    std::vector<glm::dmat4> worlds;
    for (int i = 0; i < int(nodes.size()); ++i) {
        glm::dmat4 world(1.0);
        for (int n = i; n >= 0; n = parent.count(n) ? parent[n] : -1)
            world = Local(nodes[n]) * world;
        worlds.push_back(world);
    }
    return worlds;
}

// Where mesh 0's vertices stand with no animation playing, as a matrix on
// them (glTF's frame): its node's world matrix; for a skinned mesh, a joint's
// world matrix times its inverse bind matrix (the node's own is not used, and
// in the rest pose every joint gives the same).
glm::dmat4 RestMatrix(const Glb& glb) {
    const json& nodes = glb.gltf.at("nodes");
    const std::vector<glm::dmat4> worlds = Worlds(glb.gltf);
    for (int i = 0; i < int(nodes.size()); ++i) {
        if (nodes[i].value("mesh", -1) != 0) continue;
        if (!nodes[i].contains("skin")) return worlds[i];
        const json& skin = glb.gltf.at("skins").at(nodes[i]["skin"].get<int>());
        const json& accessor =
            glb.gltf.at("accessors").at(skin.at("inverseBindMatrices").get<int>());
        const json& view = glb.gltf.at("bufferViews").at(accessor.at("bufferView").get<int>());
        const size_t at = view.value("byteOffset", 0) + accessor.value("byteOffset", 0);
        float m[16];
        EXPECT_LE(at + sizeof m, glb.bin.size());
        if (at + sizeof m > glb.bin.size()) return glm::dmat4(1.0);
        std::memcpy(m, glb.bin.data() + at, sizeof m);
        glm::dmat4 inverseBind;
        for (int k = 0; k < 16; ++k) inverseBind[k / 4][k % 4] = m[k];
        return worlds[skin.at("joints").at(0).get<size_t>()] * inverseBind;
    }
    ADD_FAILURE() << "no node holds the mesh";
    return glm::dmat4(1.0);
}

struct Camera {
    glm::dvec3 position, right, up, forward;
    double xmag = 0, ymag = 0, znear = 0, zfar = 0;
};

Camera EngineCamera(const json& c) {
    const json& e = c.at("engine");
    return {Vec(e.at("position")),       Vec(e.at("right")),         Vec(e.at("up")),
            Vec(e.at("forward")),        c.at("xmag").get<double>(), c.at("ymag").get<double>(),
            c.at("znear").get<double>(), c.at("zfar").get<double>()};
}

// The listing's pixel rule: a pixel is covered when the ray through its centre,
// along the camera's forward, meets a triangle (either face) between znear
// and zfar.
cv::Mat Coverage(const std::vector<glm::dvec3>& points, const std::vector<uint32_t>& indices,
                 const Camera& cam, int size) {
    cv::Mat mask(size, size, CV_8UC1, cv::Scalar(0));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        glm::dvec2 p[3];
        bool inDepth = true;
        for (int k = 0; k < 3; ++k) {
            const glm::dvec3 d = points[indices[t + k]] - cam.position;
            p[k] = {glm::dot(d, cam.right) / cam.xmag, glm::dot(d, cam.up) / cam.ymag};
            const double depth = glm::dot(d, cam.forward);
            inDepth = inDepth && depth >= cam.znear && depth <= cam.zfar;
        }
        if (!inDepth) continue;
        // Only the pixels whose centres lie within the triangle's bounds.
        const double x0 = std::min({p[0].x, p[1].x, p[2].x}),
                     x1 = std::max({p[0].x, p[1].x, p[2].x});
        const double y0 = std::min({p[0].y, p[1].y, p[2].y}),
                     y1 = std::max({p[0].y, p[1].y, p[2].y});
        const int c0 = std::max(0, int(std::floor((x0 + 1.0) / 2.0 * size - 0.5)));
        const int c1 = std::min(size - 1, int(std::ceil((x1 + 1.0) / 2.0 * size - 0.5)));
        const int r0 = std::max(0, int(std::floor((1.0 - y1) / 2.0 * size - 0.5)));
        const int r1 = std::min(size - 1, int(std::ceil((1.0 - y0) / 2.0 * size - 0.5)));
        for (int row = r0; row <= r1; ++row) {
            const double y = 1.0 - (row + 0.5) / size * 2.0;
            for (int col = c0; col <= c1; ++col) {
                const double x = (col + 0.5) / size * 2.0 - 1.0;
                double e[3];
                for (int k = 0; k < 3; ++k) {
                    const glm::dvec2 a = p[k], b = p[(k + 1) % 3];
                    e[k] = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                }
                const bool in =
                    (e[0] >= 0 && e[1] >= 0 && e[2] >= 0) || (e[0] <= 0 && e[1] <= 0 && e[2] <= 0);
                if (in) mask.at<uchar>(row, col) = 255;
            }
        }
    }
    return mask;
}

double Iou(const cv::Mat& a, const cv::Mat& b) {
    int both = 0, either = 0;
    for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.cols; ++c) {
            const bool x = a.at<uchar>(r, c) != 0, y = b.at<uchar>(r, c) != 0;
            both += x && y;
            either += x || y;
        }
    return either == 0 ? 1.0 : double(both) / either;
}

cv::Mat Mask(const std::string& name) {
    return cv::imread((kReferences / name).string(), cv::IMREAD_UNCHANGED);
}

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

}  // namespace

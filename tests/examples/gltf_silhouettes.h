#pragma once
// The facade's Blender-made characters (examples/facade/models) and their
// reference silhouettes (tests/examples/silhouettes), read as glTF 2.0 defines
// them, independently of Blender and of the engine: a .glb file's chunks and
// accessors, a node tree posed at a time of one of its animations (LINEAR and
// STEP samplers), a mesh moved by its morph weights and skin, and the
// listing's pixel rule under its engine camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/math/math.h"
#include "support/synthetic_pictures.h"

namespace silhouettes {

namespace fs = std::filesystem;
using nlohmann::json;

inline const fs::path kSource = VUZ_SOURCE_DIR;
inline const fs::path kModels = kSource / "examples/facade/models";
inline const fs::path kReferences = kSource / "tests/examples/silhouettes";

inline json Listing() {
    std::ifstream in(kReferences / "silhouettes.json");
    EXPECT_TRUE(in) << "no silhouettes.json";
    return json::parse(in);
}

// A .glb file's JSON chunk and its binary chunk.
struct Glb {
    json gltf;
    std::string bin;
};

inline Glb ReadGlb(const fs::path& file) {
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

inline json GlbJson(const fs::path& file) {
    return ReadGlb(file).gltf;
}

inline glm::dvec3 Vec(const json& v) {
    return {v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>()};
}

// The end of an animation: its samplers' last input time.
inline double AnimationEnd(const json& gltf, const json& animation) {
    double end = 0;
    for (const json& s : animation.at("samplers"))
        end = std::max(
            end, gltf.at("accessors").at(s.at("input").get<int>()).at("max").at(0).get<double>());
    return end;
}

// An accessor's elements as doubles, `components` each (floats, or unsigned
// bytes, shorts and ints as their values): nothing when the file does not
// hold them as it says.
inline std::vector<double> Elements(const Glb& glb, int index, int components) {
    const json& a = glb.gltf.at("accessors").at(index);
    const json& v = glb.gltf.at("bufferViews").at(a.at("bufferView").get<int>());
    const int type = a.at("componentType");
    const size_t size = type == 5126 || type == 5125 ? 4 : type == 5123 ? 2 : 1;
    const size_t count = a.at("count"), stride = v.value("byteStride", size * components);
    const size_t at = v.value("byteOffset", 0) + a.value("byteOffset", 0);
    std::vector<double> out;
    if (count == 0 || at + stride * (count - 1) + size * components > glb.bin.size()) {
        ADD_FAILURE() << "accessor " << index << " lies outside the buffer";
        return out;
    }
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < components; ++c) {
            const char* p = glb.bin.data() + at + stride * i + size * c;
            if (type == 5126) {
                float f;
                std::memcpy(&f, p, 4);
                out.push_back(f);
            } else if (size == 4) {
                uint32_t u;
                std::memcpy(&u, p, 4);
                out.push_back(u);
            } else if (size == 2) {
                uint16_t u;
                std::memcpy(&u, p, 2);
                out.push_back(u);
            } else {
                out.push_back(static_cast<unsigned char>(*p));
            }
        }
    return out;
}

// A node's own transform, its parts kept apart so that channels can replace
// them.
struct Trs {
    glm::dvec3 t{0}, s{1};
    glm::dquat r{1, 0, 0, 0};
    std::vector<double> weights;
};

inline Trs RestOf(const json& node) {
    Trs trs;
    // The exporter writes translation, rotation and scale, never a matrix.
    EXPECT_FALSE(node.contains("matrix")) << "a node's matrix is not read here";
    if (node.contains("translation")) trs.t = Vec(node["translation"]);
    if (node.contains("scale")) trs.s = Vec(node["scale"]);
    if (node.contains("rotation")) {
        const json& q = node["rotation"];
        trs.r = glm::dquat(q[3].get<double>(), q[0].get<double>(), q[1].get<double>(),
                           q[2].get<double>());
    }
    return trs;
}

// The world matrix of every node in `pose` (glTF's frame).
inline std::vector<glm::dmat4> Worlds(const json& gltf, const std::vector<Trs>& pose) {
    const json& nodes = gltf.at("nodes");
    std::map<int, int> parent;
    for (int i = 0; i < int(nodes.size()); ++i)
        for (const json& c : nodes[i].value("children", json::array())) parent[c.get<int>()] = i;
    std::vector<glm::dmat4> worlds;
    for (int i = 0; i < int(nodes.size()); ++i) {
        glm::dmat4 world(1.0);
        for (int n = i; n >= 0; n = parent.count(n) ? parent[n] : -1) {
            const Trs& p = pose.at(size_t(n));
            world = glm::dmat4(engine::math::TRS(glm::vec3(p.t), glm::quat(p.r), glm::vec3(p.s))) *
                    world;
        }
        worlds.push_back(world);
    }
    return worlds;
}

inline std::vector<Trs> RestPose(const json& gltf) {
    std::vector<Trs> pose;
    for (const json& n : gltf.at("nodes")) pose.push_back(RestOf(n));
    return pose;
}

// A skin's joint matrices: each joint's world matrix times its inverse bind
// matrix.
inline std::vector<glm::dmat4> Palette(const Glb& glb, const json& skin,
                                       const std::vector<glm::dmat4>& worlds) {
    const std::vector<double> ibm = Elements(glb, skin.at("inverseBindMatrices"), 16);
    std::vector<glm::dmat4> palette;
    for (size_t j = 0; j < skin.at("joints").size() && ibm.size() >= 16 * (j + 1); ++j) {
        glm::dmat4 inverseBind;
        for (int e = 0; e < 16; ++e) inverseBind[e / 4][e % 4] = ibm[16 * j + size_t(e)];
        palette.push_back(worlds.at(skin["joints"][j].get<size_t>()) * inverseBind);
    }
    return palette;
}

// Where mesh 0's vertices stand with no animation playing, as a matrix on
// them (glTF's frame): its node's world matrix; for a skinned mesh, a joint's
// matrix (its own node is not used, and in the rest pose every joint gives
// the same).
inline glm::dmat4 RestMatrix(const Glb& glb) {
    const json& nodes = glb.gltf.at("nodes");
    const std::vector<glm::dmat4> worlds = Worlds(glb.gltf, RestPose(glb.gltf));
    for (int i = 0; i < int(nodes.size()); ++i) {
        if (nodes[i].value("mesh", -1) != 0) continue;
        if (!nodes[i].contains("skin")) return worlds[size_t(i)];
        const std::vector<glm::dmat4> palette =
            Palette(glb, glb.gltf.at("skins").at(nodes[i]["skin"].get<int>()), worlds);
        EXPECT_FALSE(palette.empty());
        return palette.empty() ? glm::dmat4(1.0) : palette[0];
    }
    ADD_FAILURE() << "no node holds the mesh";
    return glm::dmat4(1.0);
}

struct Camera {
    glm::dvec3 position, right, up, forward;
    double xmag = 0, ymag = 0, znear = 0, zfar = 0;
};

inline Camera EngineCamera(const json& c) {
    const json& e = c.at("engine");
    return {Vec(e.at("position")),       Vec(e.at("right")),         Vec(e.at("up")),
            Vec(e.at("forward")),        c.at("xmag").get<double>(), c.at("ymag").get<double>(),
            c.at("znear").get<double>(), c.at("zfar").get<double>()};
}

// The listing's pixel rule: a pixel is covered when the ray through its centre,
// along the camera's forward, meets a triangle (either face) between znear
// and zfar.
inline cv::Mat Coverage(const std::vector<glm::dvec3>& points, const std::vector<uint32_t>& indices,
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

inline double Iou(const cv::Mat& a, const cv::Mat& b) {
    int both = 0, either = 0;
    for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.cols; ++c) {
            const bool x = a.at<uchar>(r, c) != 0, y = b.at<uchar>(r, c) != 0;
            both += x && y;
            either += x || y;
        }
    return either == 0 ? 1.0 : double(both) / either;
}

inline cv::Mat Mask(const std::string& name) {
    return vztest::ReadPicture((kReferences / name).string(), cv::COLOR_RGBA2GRAY);
}

// Every node's transform (and morph weights) at `time` of `animation`:
// LINEAR samplers interpolated (rotations along the shorter arc), STEP ones
// held; nodes the animation does not name keep their own.
inline std::vector<Trs> PoseAt(const Glb& glb, const json& animation, double time) {
    std::vector<Trs> pose = RestPose(glb.gltf);
    for (const json& channel : animation.at("channels")) {
        const json& sampler = animation.at("samplers").at(channel.at("sampler").get<int>());
        const std::string path = channel.at("target").at("path");
        const std::string interpolation = sampler.value("interpolation", "LINEAR");
        EXPECT_NE(interpolation, "CUBICSPLINE") << "not evaluated here";
        const std::vector<double> times = Elements(glb, sampler.at("input"), 1);
        const int outputCount =
            glb.gltf.at("accessors").at(sampler.at("output").get<int>()).at("count");
        const int width = path == "rotation"  ? 4
                          : path == "weights" ? outputCount / int(times.size())
                                              : 3;
        // A weights output is one scalar a target a key, all in one accessor.
        const std::vector<double> values =
            Elements(glb, sampler.at("output"), path == "weights" ? 1 : width);
        if (times.empty() || values.size() != times.size() * size_t(width)) continue;
        size_t k = 0;
        while (k + 1 < times.size() && times[k + 1] <= time) ++k;
        double f = 0;
        if (k + 1 < times.size() && time > times[k] && interpolation == "LINEAR")
            f = (time - times[k]) / (times[k + 1] - times[k]);
        const size_t next = std::min(k + 1, times.size() - 1);
        auto at = [&](size_t key, int c) { return values[key * size_t(width) + size_t(c)]; };
        Trs& trs = pose.at(channel.at("target").at("node").get<size_t>());
        if (path == "rotation") {
            const glm::dquat a(at(k, 3), at(k, 0), at(k, 1), at(k, 2));
            const glm::dquat b(at(next, 3), at(next, 0), at(next, 1), at(next, 2));
            trs.r = glm::slerp(a, glm::dot(a, b) < 0 ? -b : b, f);
        } else {
            std::vector<double> v(static_cast<size_t>(width));
            for (int c = 0; c < width; ++c) v[size_t(c)] = at(k, c) + (at(next, c) - at(k, c)) * f;
            if (path == "translation") trs.t = {v[0], v[1], v[2]};
            if (path == "scale") trs.s = {v[0], v[1], v[2]};
            if (path == "weights") trs.weights = v;
        }
    }
    return pose;
}

// How a player reads a file: as glTF says, or with one of the faults a
// silhouette test is there to catch.
struct Reading {
    bool animation = true;     // the clip's channels applied
    bool morphs = true;        // the morph targets' weights applied
    bool skin = true;          // a skinned mesh drawn through its joints
    bool skinnedNode = false;  // ... and through its own node as well (glTF says not)
};

// The mesh's triangles as posed (engine frame: glTF's x negated): each
// primitive's positions moved by its morph targets' weights, then skinned by
// up to four joints (a skinned mesh's own node is not used), or placed by its
// node.
inline void PosedMesh(const Glb& glb, const std::vector<Trs>& pose, const Reading& reading,
                      std::vector<glm::dvec3>& points, std::vector<uint32_t>& indices) {
    const json& nodes = glb.gltf.at("nodes");
    const std::vector<glm::dmat4> world = Worlds(glb.gltf, pose);
    for (int i = 0; i < int(nodes.size()); ++i) {
        if (nodes[i].value("mesh", -1) != 0) continue;
        const json& mesh = glb.gltf.at("meshes").at(0);
        std::vector<double> weights = pose[size_t(i)].weights;
        if (weights.empty()) weights = mesh.value("weights", std::vector<double>{});
        if (!reading.morphs) weights.clear();
        std::vector<glm::dmat4> palette;
        if (nodes[i].contains("skin") && reading.skin)
            palette = Palette(glb, glb.gltf.at("skins").at(nodes[i]["skin"].get<int>()), world);
        for (const json& prim : mesh.at("primitives")) {
            const json& attributes = prim.at("attributes");
            std::vector<double> p = Elements(glb, attributes.at("POSITION"), 3);
            const json targets = prim.value("targets", json::array());
            for (size_t t = 0; t < targets.size() && t < weights.size(); ++t) {
                const std::vector<double> d = Elements(glb, targets[t].at("POSITION"), 3);
                for (size_t e = 0; e < p.size() && e < d.size(); ++e) p[e] += weights[t] * d[e];
            }
            std::vector<double> joints, jointWeights;
            if (!palette.empty()) {
                joints = Elements(glb, attributes.at("JOINTS_0"), 4);
                jointWeights = Elements(glb, attributes.at("WEIGHTS_0"), 4);
            }
            const uint32_t first = uint32_t(points.size());
            for (size_t v = 0; v < p.size() / 3; ++v) {
                const glm::dvec4 local(p[3 * v], p[3 * v + 1], p[3 * v + 2], 1.0);
                glm::dvec4 placed = world[size_t(i)] * local;
                if (!palette.empty()) {
                    placed = glm::dvec4(0.0);
                    for (size_t k = 0; k < 4; ++k)
                        placed += jointWeights[4 * v + k] *
                                  (palette.at(size_t(joints[4 * v + k])) * local);
                    if (reading.skinnedNode) placed = world[size_t(i)] * placed;
                }
                points.push_back({-placed.x, placed.y, placed.z});
            }
            for (double index : Elements(glb, prim.at("indices"), 1))
                indices.push_back(first + uint32_t(index));
        }
    }
}

}  // namespace silhouettes

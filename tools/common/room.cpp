#include "common/room.h"

#include <algorithm>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"

namespace slopetools {

namespace {

engine::Image ToImage(const cv::Mat& bgr) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, bgr.channels() == 4 ? cv::COLOR_BGRA2RGBA : cv::COLOR_BGR2RGBA);
    engine::Image image(rgba.cols, rgba.rows);
    for (int y = 0; y < rgba.rows; ++y)
        std::copy_n(rgba.ptr<uint8_t>(y), size_t(rgba.cols) * 4, image.at(0, y));
    return image;
}

// A surface texture: a base colour with soft, large blotches, and lines
// (tile joints or panel seams) every `cell` pixels. Low in fine detail on
// purpose: fine noise shimmers at a distance and swells the video.
cv::Mat Surface(cv::Scalar base, int cell, cv::Scalar joint, bool horizontalOnly, uint32_t seed) {
    cv::Mat small(8, 8, CV_32F);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-10, 10);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) small.at<float>(y, x) = u(rng);
    cv::Mat blotches;
    cv::resize(small, blotches, {256, 256}, 0, 0, cv::INTER_CUBIC);
    cv::Mat img(256, 256, CV_8UC3, base);
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x) {
            cv::Vec3b& p = img.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c)
                p[c] = cv::saturate_cast<uint8_t>(p[c] + blotches.at<float>(y, x));
        }
    for (int k = 0; k < 256; k += cell) {
        cv::line(img, {0, k}, {255, k}, joint, 4);
        if (!horizontalOnly) cv::line(img, {k, 0}, {k, 255}, joint, 4);
    }
    cv::GaussianBlur(img, img, {5, 5}, 0);
    return img;
}

engine::Material* Lit(engine::Texture* texture, engine::Color colour = {1, 1, 1, 1}) {
    engine::Material* m = engine::Material::Create(engine::render::BuiltinShader("Engine/Lit"));
    if (texture) m->SetTexture("_MainTex", texture);
    m->SetColor("_Color", colour);
    return m;
}

void Draw(engine::World& world, const std::string& name, engine::Mesh* mesh,
          engine::Material* material, const glm::vec3& position, const glm::quat& rotation,
          const glm::vec3& scale) {
    engine::Node* n = world.CreateNode(name);
    n->SetLocalPosition(position);
    n->SetLocalRotation(rotation);
    n->SetLocalScale(scale);
    auto* r = n->AddComponent<engine::MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterial = material;
}

// A grid of quads on a surface given by a point function of (u, v) in metres;
// uv coordinates in metres, so a repeating texture tiles at `tile` metres.
engine::Mesh* Sheet(const std::string& name, float u0, float u1, float v0, float v1, float step,
                    float tile, const std::function<glm::vec3(float, float)>& at,
                    glm::vec3 normal) {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> idx;
    const int nu = std::max(1, int((u1 - u0) / step)), nv = std::max(1, int((v1 - v0) / step));
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const float u = u0 + (u1 - u0) * i / nu, v = v0 + (v1 - v0) * j / nv;
            pos.push_back(at(u, v));
            nrm.push_back(normal);
            uv.push_back({u / tile, v / tile});
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const uint32_t a = uint32_t(j * (nu + 1) + i), b = a + uint32_t(nu + 1);
            for (uint32_t k : {a, b, b + 1, a, b + 1, a + 1}) idx.push_back(k);
        }
    return engine::Mesh::FromArrays(name, std::move(pos), std::move(nrm), std::move(uv),
                                    {std::move(idx)});
}

}  // namespace

void BuildRoom(engine::World& world, const SlopeSceneFacts& facts, const WalkPath& path,
               const std::filesystem::path& pictures, float pictureWidth) {
    float zMin = 1e9f, zMax = -1e9f, xMax = -1e9f;
    for (const SlopePicture& p : facts.pictures) {
        zMin = std::min(zMin, p.position.z);
        zMax = std::max(zMax, p.position.z);
        xMax = std::max(xMax, p.position.x);
    }
    zMin -= 5, zMax += 5;
    const float wallRight = xMax + 1.1f, wallLeft = xMax - 3.4f;

    engine::Node* sun = world.CreateNode("Sun");
    sun->SetLocalRotation(engine::math::Euler(55, 40, 0));
    auto* light = sun->AddComponent<engine::Light>();
    light->intensity = 0.55f;

    auto texture = [](const cv::Mat& m) {
        engine::Texture* t = engine::Texture::Create(ToImage(m));
        t->SetSampling(true, true);
        return t;
    };
    engine::Material* floor =
        Lit(texture(Surface({128, 138, 140}, 128, {95, 100, 104}, false, 11)));
    engine::Material* wall =
        Lit(texture(Surface({200, 214, 222}, 256, {150, 160, 170}, false, 12)));
    engine::Material* farWall = Lit(texture(Surface({96, 124, 156}, 64, {70, 92, 118}, true, 13)));
    engine::Material* board = Lit(nullptr, {0.08f, 0.08f, 0.09f, 1});
    engine::Material* post = Lit(nullptr, {0.35f, 0.36f, 0.38f, 1});

    Draw(world, "Walkway",
         Sheet("Walkway", wallLeft, wallRight, zMin, zMax, 0.5f, 1.0f,
               [&](float x, float z) { return glm::vec3(x, path.FloorAt(z), z); }, {0, 1, 0}),
         floor, {}, {1, 0, 0, 0}, {1, 1, 1});
    auto wallAt = [&](float x) {
        return [&, x](float z, float h) { return glm::vec3(x, path.FloorAt(z) + h, z); };
    };
    Draw(world, "WallBehindPictures",
         Sheet("Wall", zMin, zMax, 0, 3.5f, 0.5f, 2.0f, wallAt(wallRight), {-1, 0, 0}), wall, {},
         {1, 0, 0, 0}, {1, 1, 1});
    Draw(world, "WallOpposite",
         Sheet("Wall", zMin, zMax, 0, 3.5f, 0.5f, 1.0f, wallAt(wallLeft), {1, 0, 0}), farWall, {},
         {1, 0, 0, 0}, {1, 1, 1});

    engine::Mesh* quad = engine::Mesh::Quad();
    engine::Mesh* cube = engine::Mesh::Cube();
    for (const SlopePicture& p : facts.pictures) {
        const std::filesystem::path file = pictures / (p.targetName + ".png");
        cv::Mat img = cv::imread(file.string(), cv::IMREAD_COLOR);
        if (img.empty()) throw std::runtime_error(file.string() + ": cannot read the picture");
        cv::resize(img, img, {512, 512}, 0, 0, cv::INTER_AREA);
        engine::Material* m =
            engine::Material::Create(engine::render::BuiltinShader("Engine/Unlit"));
        m->SetTexture("_MainTex", engine::Texture::Create(ToImage(img), p.targetName));
        // The printed picture lies in its display's x-y plane, facing -z.
        Draw(world, "Picture " + p.targetName, quad, m, p.position, p.rotation,
             {pictureWidth, pictureWidth, 1});
        const float b = pictureWidth + 0.06f;
        Draw(world, "Board " + p.targetName, cube, board,
             p.position + p.rotation * glm::vec3(0, 0, 0.013f), p.rotation, {b, b, 0.02f});
        const float floorY = path.FloorAt(p.position.z);
        const float top = p.position.y - b / 2;
        const glm::vec3 foot = p.position + p.rotation * glm::vec3(0, 0, 0.05f);
        Draw(world, "Post " + p.targetName, cube, post, {foot.x, (floorY + top) / 2, foot.z},
             p.rotation, {0.05f, top - floorY, 0.05f});
    }
}

}  // namespace slopetools

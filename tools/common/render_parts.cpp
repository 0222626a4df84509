/*
 * Supplies the building blocks from which a scene is put together. A picture, loaded or painted by
 * Surface, goes through ToImage into a texture, Lit wraps the texture in a material, and Sheet
 * makes a mesh from a point function. Draw joins mesh and material on a new node, so one mesh or
 * material can serve many nodes.
 */
#include "common/render_parts.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <random>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"

namespace slopetools {

engine::Image ToImage(const cv::Mat& bgr) {
    cv::Mat rgba;
    // Three-channel input gains an opaque alpha here, so the copy below can count on four bytes a
    // pixel.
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
    // 64 random values stretched to 256 pixels give blotches about 32 pixels across. The fixed
    // seed makes the texture repeatable.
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
            // One offset for all three channels makes a blotch lighter or darker while roughly
            // keeping its hue.
            for (int c = 0; c < 3; ++c)
                p[c] = cv::saturate_cast<uint8_t>(p[c] + blotches.at<float>(y, x));
        }
    // `cell` must be positive or the loop would not advance. Lines start at 0, so 128 gives two
    // each way and 256 a single one at the edge, where repeats of the texture meet.
    for (int k = 0; k < 256; k += cell) {
        cv::line(img, {0, k}, {255, k}, joint, 4);
        if (!horizontalOnly) cv::line(img, {k, 0}, {k, 255}, joint, 4);
    }
    cv::GaussianBlur(img, img, {5, 5}, 0);
    return img;
}

engine::Material* Lit(engine::Texture* texture, engine::Color colour) {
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
    // The count is rounded down but is at least 1, and the quads stretch to fill the range: 1.2
    // metres at a step of 0.5 gives two quads of 0.6. Quads can thus be larger than `step`, yet
    // the sheet ends exactly at u1 and v1.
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
            // Points lie in rows of nu + 1, so b is the point one row on from a. With nu = 2, the
            // quad at i = 1, j = 1 has a = 4 and b = 7, giving triangles 4, 7, 8 and 4, 8, 5.
            const uint32_t a = uint32_t(j * (nu + 1) + i), b = a + uint32_t(nu + 1);
            for (uint32_t k : {a, b, b + 1, a, b + 1, a + 1}) idx.push_back(k);
        }
    return engine::Mesh::FromArrays(name, std::move(pos), std::move(nrm), std::move(uv),
                                    {std::move(idx)});
}

engine::Texture* RepeatingTexture(const cv::Mat& bgr) {
    engine::Texture* t = engine::Texture::Create(ToImage(bgr));
    t->SetSampling(true, true);
    return t;
}

}  // namespace slopetools

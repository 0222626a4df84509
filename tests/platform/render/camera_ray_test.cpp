#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "support/vec_expect.h"

namespace {

using engine::Camera;
using engine::CameraRay;

// Screen points count from the bottom-left in pixels of the screen's size; the
// ray leaves from the near plane through the point.
TEST(CameraRay, ThroughTheCornersAndTheCentreOfTheScreen) {
    engine::World world;
    engine::Screen::SetSize(200, 100);
    engine::Node* n = world.CreateNode("Camera");
    auto* camera = n->AddComponent<Camera>();
    camera->fieldOfView = 90;  // tan(45°) = 1: the screen's edges are at y = ±z
    camera->nearClipPlane = 0.5f;
    struct Case {
        const char* what;
        glm::vec3 screen;
        glm::vec2 slope;  // x/z and y/z of the ray in the camera's space
    } cases[] = {
        {"centre", {100, 50, 0}, {0, 0}},       {"bottom-left", {0, 0, 0}, {-2, -1}},
        {"bottom-right", {200, 0, 0}, {2, -1}}, {"top-left", {0, 100, 0}, {-2, 1}},
        {"top-right", {200, 100, 0}, {2, 1}},
    };
    for (const glm::vec3 position : {glm::vec3(0), glm::vec3(3, -1, 7)})
        for (const glm::quat turn : {engine::math::kIdentityQuat, engine::math::Euler(0, 90, 0)}) {
            n->SetPosition(position);
            n->SetRotation(turn);
            for (const Case& c : cases) {
                const CameraRay ray = camera->ScreenPointToRay(c.screen);
                const glm::vec3 local = glm::normalize(glm::vec3(c.slope, 1));
                vztest::ExpectVecNear(ray.direction, turn * local, c.what);
                vztest::ExpectVecNear(ray.origin, position + turn * (glm::vec3(c.slope, 1) * 0.5f),
                                      c.what);
            }
        }
}

}  // namespace

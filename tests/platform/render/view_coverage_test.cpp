// Which quads replace every pixel of the view: only a quad wholly in front of
// the camera, convex on the screen and holding the view's corners.
#include "platform/render/view_coverage.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using engine::render::QuadCoversView;

// A unit square in the z = 0 plane, two triangles on the diagonal 0-2.
const std::vector<glm::vec3> SQUARE = {
    {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
const std::vector<uint32_t> ON_DIAGONAL = {0, 1, 2, 0, 2, 3};

TEST(ViewCoverage, OnlyAQuadHoldingTheWholeViewCovers) {
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 0.5625f, 0.1f, 100.0f);
    // Looking down -z from the origin; the square `distance` ahead, scaled.
    auto at = [&](float distance, glm::vec3 scale, float turnDegrees = 0, glm::vec2 shift = {}) {
        return projection * glm::translate(glm::mat4(1), glm::vec3(shift, -distance)) *
               glm::rotate(glm::mat4(1), glm::radians(turnDegrees), glm::vec3(0, 0, 1)) *
               glm::scale(glm::mat4(1), scale);
    };
    // The view 2 m ahead is 2 * tan(30 deg) * 2 = 2.31 m high, 1.30 m wide.
    const float high = 2.0f * 2.0f * std::tan(glm::radians(30.0f)), wide = high * 0.5625f;
    std::vector<glm::vec3> dart = SQUARE;
    dart[2] = {0.0f, 0.0f, 0.0f};  // the far corner pushed in past the diagonal
    struct Case {
        const char* what;
        std::vector<glm::vec3> vertices;
        std::vector<uint32_t> indices;
        glm::mat4 clipFromObject;
        bool covers;
    };
    const Case cases[] = {
        {"sized to the view exactly", SQUARE, ON_DIAGONAL, at(2, {wide, high, 1}), true},
        {"larger than the view", SQUARE, ON_DIAGONAL, at(2, {3, 4, 1}), true},
        {"wide enough, a little short", SQUARE, ON_DIAGONAL, at(2, {3, high * 0.99f, 1}), false},
        {"moved off to the side", SQUARE, ON_DIAGONAL, at(2, {3, 4, 1}, 0, {2.0f, 0}), false},
        {"turned 45 degrees, large", SQUARE, ON_DIAGONAL, at(2, {5, 5, 1}, 45), true},
        {"turned 45 degrees, its corners cut the view's", SQUARE, ON_DIAGONAL, at(2, {2, 2, 1}, 45),
         false},
        {"behind the camera", SQUARE, ON_DIAGONAL, at(-2, {3, 4, 1}), false},
        {"not convex", dart, ON_DIAGONAL, at(2, {3, 4, 1}), false},
        {"two triangles on one side", SQUARE, {0, 1, 2, 0, 1, 3}, at(2, {3, 4, 1}), false},
        {"not a quad", {SQUARE[0], SQUARE[1], SQUARE[2]}, {0, 1, 2}, at(2, {30, 40, 1}), false},
        {"an index past the vertices", SQUARE, {0, 1, 2, 0, 2, 4}, at(2, {3, 4, 1}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuadCoversView(c.vertices, c.indices, c.clipFromObject), c.covers) << c.what;
}

}  // namespace

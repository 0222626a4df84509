#include "platform/render/view_coverage.h"

#include <array>

namespace engine::render {

namespace {

// Far less than half a pixel of any view under 10,000 pixels across.
constexpr float CORNER_MARGIN = 1e-4f;

// Twice the signed area of (a, b, c): which side of a-b the point c is on.
float Side(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

}  // namespace

bool QuadCoversView(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices,
                    const glm::mat4& clipFromObject) {
    if (vertices.size() != 4 || indices.size() != 6) return false;
    for (uint32_t i : indices)
        if (i >= 4) return false;
    // The diagonal: the two vertices both triangles use.
    int uses[4] = {0, 0, 0, 0};
    for (uint32_t i : indices) ++uses[i];
    std::array<int, 2> diagonal{}, ends{};
    int shared = 0, single = 0;
    for (int v = 0; v < 4; ++v) {
        if (uses[v] == 2 && shared < 2) {
            diagonal[size_t(shared++)] = v;
        } else if (uses[v] == 1 && single < 2) {
            ends[size_t(single++)] = v;
        } else {
            return false;
        }
    }
    std::array<glm::vec2, 4> p{};
    for (size_t v = 0; v < 4; ++v) {
        const glm::vec4 c = clipFromObject * glm::vec4(vertices[v], 1.0f);
        // Only in front of the camera does the quad stay a quad on the screen.
        if (c.w <= 1e-6f) return false;
        p[v] = glm::vec2(c) / c.w;
    }
    const glm::vec2 a = p[size_t(diagonal[0])], b = p[size_t(diagonal[1])];
    const glm::vec2 c = p[size_t(ends[0])], d = p[size_t(ends[1])];
    // Convex: each diagonal separates the other's two ends.
    if (!(Side(a, b, c) * Side(a, b, d) < 0 && Side(c, d, a) * Side(c, d, b) < 0)) return false;
    // Convex, so holding the view's corners means holding the whole view. The
    // corners are taken a little inside, as the pixels' centres lie (a quad
    // sized to the view has them on its edges, give or take rounding).
    const glm::vec2 ring[4] = {a, c, b, d};
    const float turn = Side(a, c, b);
    const float in = 1.0f - CORNER_MARGIN;
    for (const glm::vec2 corner :
         {glm::vec2(-in, -in), glm::vec2(in, -in), glm::vec2(in, in), glm::vec2(-in, in)})
        for (int e = 0; e < 4; ++e)
            if (Side(ring[e], ring[(e + 1) % 4], corner) * turn < 0) return false;
    return true;
}

}  // namespace engine::render

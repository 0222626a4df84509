#pragma once
// A rectangle in screen pixels: x and y of its top-left corner (y grows
// downwards, as in the immediate-mode GUI), width and height.
#include <glm/glm.hpp>

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Rect() = default;
    Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine

#pragma once
// An RGBA colour with float channels, as the engine's materials and UI use it.
namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine

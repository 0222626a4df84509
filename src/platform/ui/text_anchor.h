#pragma once
// Where text sits in its rectangle: one of nine anchors, top row first.
#include <glm/glm.hpp>

#include "platform/core/fields.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// The share of the free space left of and above the text: 0, 0.5 or 1 on each axis.
inline glm::vec2 AnchorFraction(TextAnchor a) {
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace engine

VZ_ENUM_NAMES(engine::TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
              {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6},
              {"LowerCenter", 7}, {"LowerRight", 8});

#pragma once
// UIRect: where a UI element lies in its parent's rectangle, as a
// RectTransform does it. The parent's rectangle is that of the nearest node
// above with a UI element, else the whole canvas. The anchors are fractions
// of it (0,0 its bottom-left corner, 1,1 its top-right; y grows upwards); the
// offsets are canvas pixels from the anchored points to the element's
// bottom-left and top-right corners. The defaults fill the parent.
#include <glm/glm.hpp>

#include "platform/core/fields.h"

namespace engine {

struct UIRect {
    glm::vec2 anchorMin{0.0f}, anchorMax{1.0f};
    glm::vec2 offsetMin{0.0f}, offsetMax{0.0f};
    void Describe(FieldVisitor& v);

    // Corners relative to a parent rectangle of `canvasSize` pixels, y up.
    glm::vec2 Min(glm::vec2 canvasSize) const { return anchorMin * canvasSize + offsetMin; }
    glm::vec2 Max(glm::vec2 canvasSize) const { return anchorMax * canvasSize + offsetMax; }
};

}  // namespace engine

#pragma once
// UIImage: a screen-space picture (a sprite tinted by a colour with alpha) drawn
// over the camera picture and its effects. Placement is a RectTransform-like
// rectangle in screen pixels of a reference resolution.
#include "platform/core/engine.h"

namespace engine {

class Texture;

struct UIRect {
    // Anchored rectangle: anchors in [0,1] of the screen, offsets in pixels.
    glm::vec2 anchorMin{0.0f}, anchorMax{1.0f};
    glm::vec2 offsetMin{0.0f}, offsetMax{0.0f};
    void Describe(FieldVisitor& v);
};

class UIImage : public Behaviour {
    VZ_BEHAVIOUR(UIImage)
public:
    Color color{1, 1, 1, 1};
    Ref<Texture> sprite;  // none: a plain coloured rectangle
    UIRect rect;
    int sortingOrder = 0;
    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

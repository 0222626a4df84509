#pragma once
// UIImage: a screen-space picture (a sprite tinted by a colour with alpha) drawn
// over the camera picture and its effects. Placement is a RectTransform-like
// rectangle (ui_rect.h) in pixels of the canvas's reference resolution.
#include "platform/core/engine.h"
#include "platform/render/fwd.h"
#include "platform/ui/ui_rect.h"

namespace engine {

class UIImage : public Behaviour {
    VZ_BEHAVIOUR(UIImage)
  public:
    Color color{1, 1, 1, 1};
    Ref<Texture> sprite;  // none: a plain coloured rectangle
    UIRect rect;
    // Draw order among the UI elements: lower first; ties in hierarchy order.
    int sortingOrder = 0;
    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

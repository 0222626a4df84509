#pragma once
// UIText: a text element of the UI, set in the default font (font_face.h) at
// `fontSize` canvas pixels, one line per '\n', aligned in its rectangle.
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/text_anchor.h"
#include "platform/ui/ui_rect.h"

namespace engine {

class UIText : public Behaviour {
    VZ_BEHAVIOUR(UIText)
  public:
    std::string text;
    int fontSize = 14;  // canvas pixels per em
    Color color{0.196f, 0.196f, 0.196f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    UIRect rect;
    // Draw order among the UI elements: lower first; ties in hierarchy order.
    int sortingOrder = 0;
    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

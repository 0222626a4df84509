#pragma once
// The look of an immediate-mode GUI label: font size in screen pixels (0: the
// default size), alignment in its rectangle, and the normal state's text colour
// and optional background colour.
#include <optional>

#include "platform/core/color.h"
#include "platform/ui/text_anchor.h"

namespace engine {

struct GUIStyleState {
    Color textColor{0, 0, 0, 1};
    std::optional<Color> background;  // none: the label draws only its text
};

struct GUIStyle {
    static constexpr int DEFAULT_FONT_SIZE = 13;
    int fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    GUIStyleState normal;
    int EffectiveFontSize() const { return fontSize > 0 ? fontSize : DEFAULT_FONT_SIZE; }
};

}  // namespace engine

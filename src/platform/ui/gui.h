#pragma once
// The immediate-mode GUI: calls made from a behaviour's OnGUI queue labels for
// the current frame; they are drawn over the UI elements, in call order, and
// the queue starts empty in every frame.
#include <string>
#include <vector>

#include "platform/ui/gui_style.h"
#include "platform/ui/rect.h"

namespace engine {

struct GUILabel {
    Rect position;  // screen pixels, top-left origin
    std::string text;
    GUIStyle style;
};

struct GUI {
    static void Label(const Rect& position, const std::string& text, const GUIStyle& style);
    // With the default label style: white text at the default size.
    static void Label(const Rect& position, const std::string& text);
    // The labels queued in the current frame of the World on this thread.
    static const std::vector<GUILabel>& queuedLabels();
};

}  // namespace engine

/*
 * Queues immediate-mode labels in the current World's UIContext and reads them back, passing the
 * World's frame count both times.
 */
#include "platform/ui/gui.h"

#include "platform/core/world.h"
#include "platform/ui/ui_context.h"

namespace engine {

void GUI::Label(const Rect& position, const std::string& text, const GUIStyle& style) {
    World& w = World::Require();
    UIContext::Of(w).QueueLabel({position, text, style}, w.time().frameCount);
}

void GUI::Label(const Rect& position, const std::string& text) {
    GUIStyle style;
    // GUIStyleState defaults to black text, so white has to be set here.
    style.normal.textColor = {1, 1, 1, 1};
    Label(position, text, style);
}

const std::vector<GUILabel>& GUI::queuedLabels() {
    World& w = World::Require();
    return UIContext::Of(w).Labels(w.time().frameCount);
}

}  // namespace engine

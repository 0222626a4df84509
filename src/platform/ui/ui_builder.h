#pragma once
// Turns the frame's UI elements and queued GUI labels into quads: images as
// tinted rectangles, text laid out in the default font's atlases. Fully
// transparent elements add nothing.
#include <vector>

#include "platform/ui/fwd.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_elements.h"

namespace engine {

void BuildUIElements(const std::vector<UIElementEntry>& elements, UIContext& context,
                     UIDrawList& out);
void BuildGUILabels(const std::vector<GUILabel>& labels, UIContext& context, UIDrawList& out);

}  // namespace engine

#pragma once
// The UI elements (UIImage, UIText) a frame draws, in draw order: hierarchy
// order (scenes in load order, a parent before its children, siblings in
// order), then stably sorted by sortingOrder. Only enabled elements on nodes
// active in the hierarchy count. Each comes with its place on the screen.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/fwd.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_draw_list.h"

namespace engine {

struct UIElementEntry {
    Behaviour* element = nullptr;
    int sortingOrder = 0;
    // The element's rectangle in screen pixels (top-left origin), as anchored in
    // its parent's rectangle (ui_rect.h); `placement` then applies the node's
    // own position, rotation and scale about the rectangle's centre, after its
    // parents' placements, which carry it along.
    Rect screenRect;
    UITransform placement{1.0f};
    float canvasScale = 1;  // screen pixels per canvas pixel
};

std::vector<UIElementEntry> CollectUIElements(const World& world, glm::vec2 screenSize);

}  // namespace engine

/*
 * Walks the node trees of the loaded scenes depth first and records an entry for each active image
 * or text, carrying the canvas in force down the recursion. An entry's anchored rectangle is
 * computed in y-up canvas pixels and flipped to y-down screen pixels; its placement matrix is
 * built separately. The walk order matters beyond the walk, since the final sort uses it to break
 * ties.
 */
#include "platform/ui/ui_elements.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_text.h"

namespace engine {

namespace {

struct CanvasFrame {
    const Node* node = nullptr;  // none: screen pixels
    // Must not be zero: the screen size is divided by it, and a matrix scaled by it is inverted.
    float scale = 1;
};

// The node's placement relative to the canvas, as a 2D map of screen pixels.
UITransform Placement(const Node& node, const CanvasFrame& canvas, glm::vec2 pivot,
                      float screenHeight) {
    const glm::mat4 rel = canvas.node
                              ? canvas.node->worldToLocalMatrix() * node.localToWorldMatrix()
                              : node.localToWorldMatrix();
    // An exact comparison that only saves work: a nearly identical matrix takes the full path and
    // gives nearly the same result.
    if (rel == glm::mat4(1.0f)) return UITransform(1.0f);
    const float s = canvas.scale;
    // Canvas pixels (y up) to screen pixels (y down) and back.
    const UITransform toScreen(glm::vec3(s, 0, 0), glm::vec3(0, -s, 0),
                               glm::vec3(0, screenHeight, 1));
    // With s = 2 and a screen height of 600, canvas point (10, 20) goes to screen (20, 560), and
    // this inverse takes it back.
    const UITransform toCanvas = glm::inverse(toScreen);
    // Keeps x and y only, so depth is dropped and a turn about the x or y axis shows as a narrower
    // or flatter quad.
    const UITransform linear(glm::vec3(rel[0][0], rel[0][1], 0), glm::vec3(rel[1][0], rel[1][1], 0),
                             glm::vec3(0, 0, 1));
    UITransform fromPivot(1.0f), toPivot(1.0f);
    fromPivot[2] = glm::vec3(-pivot, 1);
    toPivot[2] = glm::vec3(pivot + glm::vec2(rel[3][0], rel[3][1]), 1);
    // Applied from right to left. A node offset of (5, 3) at scale 2 moves the quad by (10, -6) on
    // screen.
    return toScreen * toPivot * linear * fromPivot * toCanvas;
}

struct Collector {
    glm::vec2 screen;
    std::vector<UIElementEntry> out;

    void Add(Behaviour* b, const UIRect& rect, int sortingOrder, const Node& node,
             const CanvasFrame& canvas) {
        const glm::vec2 size = screen / canvas.scale;
        // An 800x600 screen at scale 2 is a 400x300 canvas; the default rect then spans (0, 0) to
        // (400, 300), and its top edge becomes 600 - 300 * 2 = 0.
        const glm::vec2 lo = rect.Min(size), hi = rect.Max(size);
        UIElementEntry e;
        e.element = b;
        e.sortingOrder = sortingOrder;
        e.canvasScale = canvas.scale;
        e.screenRect = {lo.x * canvas.scale, screen.y - hi.y * canvas.scale,
                        (hi.x - lo.x) * canvas.scale, (hi.y - lo.y) * canvas.scale};
        e.placement = Placement(node, canvas, (lo + hi) * 0.5f, screen.y);
        out.push_back(e);
    }

    void Walk(const Node& node, CanvasFrame canvas) {
        if (!node.activeInHierarchy() || node.isDestroyed()) return;
        // A pass of its own, so an element listed before the Canvas on the same node still uses
        // it. The frame is passed by value: a nested canvas replaces the outer one for this
        // subtree, not for siblings.
        for (const auto& c : node.components())
            if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->isActiveAndEnabled())
                canvas = {&node, cv->ScaleFactor(screen)};
        for (const auto& c : node.components()) {
            Behaviour* b = c.get();
            if (!b || !b->isActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<UIImage*>(b))
                Add(b, image->rect, image->sortingOrder, node, canvas);
            else if (auto* text = dynamic_cast<UIText*>(b))
                Add(b, text->rect, text->sortingOrder, node, canvas);
        }
        for (const auto& child : node.children())
            if (const Node* n = child.get()) Walk(*n, canvas);
    }
};

}  // namespace

std::vector<UIElementEntry> CollectUIElements(const World& world, glm::vec2 screenSize) {
    Collector c{screenSize, {}};
    for (const auto& scene : world.scenes()) {
        if (!scene->isLoaded()) continue;
        for (const auto& root : scene->roots)
            if (const Node* n = root.get()) c.Walk(*n, {});
    }
    // Orders 1, 0, 1 come out as second, first, third.
    std::stable_sort(c.out.begin(), c.out.end(),
                     [](const UIElementEntry& a, const UIElementEntry& b) {
                         return a.sortingOrder < b.sortingOrder;
                     });
    // A member is not moved implicitly on return, so without std::move the vector would be copied.
    return std::move(c.out);
}

}  // namespace engine

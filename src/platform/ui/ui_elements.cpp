#include "platform/ui/ui_elements.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/math/math.h"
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

// What a node hands its children: the rectangle they are laid out in (canvas
// pixels, y up) and the placement of that rectangle on the screen.
struct ParentFrame {
    glm::vec2 lo{0.0f}, hi{0.0f};
    UITransform placement{1.0f};
};

// The node's own position, rotation and scale (its local matrix, in the plane
// of the canvas) applied about `pivot`, as a 2D map of screen pixels.
UITransform LocalPlacement(const Node& node, const CanvasFrame& canvas, glm::vec2 pivot,
                           float screenHeight) {
    const glm::mat4 local =
        math::TRS(node.localPosition(), node.localRotation(), node.localScale());
    if (local == glm::mat4(1.0f)) return UITransform(1.0f);
    const float s = canvas.scale;
    // Canvas pixels (y up) to screen pixels (y down) and back.
    const UITransform toScreen(glm::vec3(s, 0, 0), glm::vec3(0, -s, 0),
                               glm::vec3(0, screenHeight, 1));
    const UITransform toCanvas = glm::inverse(toScreen);
    const UITransform linear(glm::vec3(local[0][0], local[0][1], 0),
                             glm::vec3(local[1][0], local[1][1], 0), glm::vec3(0, 0, 1));
    UITransform fromPivot(1.0f), toPivot(1.0f);
    fromPivot[2] = glm::vec3(-pivot, 1);
    toPivot[2] = glm::vec3(pivot + glm::vec2(local[3][0], local[3][1]), 1);
    return toScreen * toPivot * linear * fromPivot * toCanvas;
}

// The rectangle a UI element's node lays its children out in: its first
// element's (component order); a node without one fills its parent's.
const UIRect* RectOf(const Node& node) {
    for (const auto& c : node.components()) {
        Behaviour* b = c.get();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (auto* image = dynamic_cast<UIImage*>(b)) return &image->rect;
        if (auto* text = dynamic_cast<UIText*>(b)) return &text->rect;
    }
    return nullptr;
}

struct Collector {
    glm::vec2 screen;
    std::vector<UIElementEntry> out;

    void Add(Behaviour* b, const UIRect& rect, int sortingOrder, const Node& node,
             const CanvasFrame& canvas, const ParentFrame& parent) {
        const glm::vec2 size = parent.hi - parent.lo;
        const glm::vec2 lo = parent.lo + rect.Min(size), hi = parent.lo + rect.Max(size);
        UIElementEntry e;
        e.element = b;
        e.sortingOrder = sortingOrder;
        e.canvasScale = canvas.scale;
        e.screenRect = {lo.x * canvas.scale, screen.y - hi.y * canvas.scale,
                        (hi.x - lo.x) * canvas.scale, (hi.y - lo.y) * canvas.scale};
        e.placement = parent.placement * LocalPlacement(node, canvas, (lo + hi) * 0.5f, screen.y);
        out.push_back(e);
    }

    void Walk(const Node& node, CanvasFrame canvas, ParentFrame parent) {
        if (!node.activeInHierarchy() || node.isDestroyed()) return;
        bool isCanvas = false;
        for (const auto& c : node.components())
            if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->isActiveAndEnabled()) {
                canvas = {&node, cv->ScaleFactor(screen)};
                isCanvas = true;
            }
        if (isCanvas) {
            // A canvas starts over: its own placement does not count, and its
            // rectangle is the whole canvas.
            parent = {glm::vec2(0.0f), screen / canvas.scale, UITransform(1.0f)};
        }
        for (const auto& c : node.components()) {
            Behaviour* b = c.get();
            if (!b || !b->isActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<UIImage*>(b))
                Add(b, image->rect, image->sortingOrder, node, canvas, parent);
            else if (auto* text = dynamic_cast<UIText*>(b))
                Add(b, text->rect, text->sortingOrder, node, canvas, parent);
        }
        // The children's frame: this node's rectangle, placed as this node is.
        ParentFrame children = parent;
        if (!isCanvas) {
            if (const UIRect* rect = RectOf(node)) {
                const glm::vec2 size = parent.hi - parent.lo;
                children.lo = parent.lo + rect->Min(size);
                children.hi = parent.lo + rect->Max(size);
            }
            children.placement =
                parent.placement *
                LocalPlacement(node, canvas, (children.lo + children.hi) * 0.5f, screen.y);
        }
        for (const auto& child : node.children())
            if (const Node* n = child.get()) Walk(*n, canvas, children);
    }
};

}  // namespace

std::vector<UIElementEntry> CollectUIElements(const World& world, glm::vec2 screenSize) {
    Collector c{screenSize, {}};
    for (const auto& scene : world.scenes()) {
        if (!scene->isLoaded()) continue;
        for (const auto& root : scene->roots)
            if (const Node* n = root.get()) c.Walk(*n, {}, {glm::vec2(0.0f), screenSize});
    }
    std::stable_sort(c.out.begin(), c.out.end(),
                     [](const UIElementEntry& a, const UIElementEntry& b) {
                         return a.sortingOrder < b.sortingOrder;
                     });
    return std::move(c.out);
}

}  // namespace engine

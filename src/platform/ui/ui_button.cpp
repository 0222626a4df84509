#include "platform/ui/ui_button.h"

#include "platform/input/input.h"
#include "platform/render/render_texture.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_elements.h"

namespace engine {

bool UIButton::Contains(glm::vec2 point) const {
    const UIImage* image = GetComponent<UIImage>();
    if (!image) return false;
    const glm::vec2 screen(static_cast<float>(Screen::width()),
                           static_cast<float>(Screen::height()));
    for (const UIElementEntry& e : CollectUIElements(*world(), screen)) {
        if (e.element != image) continue;
        // Element rectangles have a top-left origin; the pointer a bottom-left one.
        // The rectangle is drawn moved, turned and scaled by its placement: take
        // the point back through it and test against the unplaced rectangle.
        const glm::vec3 p = glm::inverse(e.placement) * glm::vec3(point.x, screen.y - point.y, 1);
        return p.x >= e.screenRect.x && p.x <= e.screenRect.x + e.screenRect.width &&
               p.y >= e.screenRect.y && p.y <= e.screenRect.y + e.screenRect.height;
    }
    return false;
}

void UIButton::Update() {
    if (!interactable || !Input::GetMouseButtonDown(0)) return;
    if (Contains(Input::mousePosition())) onClick.Invoke();
}

void UIButton::Describe(FieldVisitor& v) {
    v.Field("onClick", onClick);
    v.Field("interactable", interactable);
}

}  // namespace engine

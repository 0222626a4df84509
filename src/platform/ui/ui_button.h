#pragma once
// UIButton: a control on a node with a UI image. A tap (the primary pointer
// going down) inside the image's rectangle on the screen presses it, while the
// node is active and the button enabled and interactable; a press invokes the
// authored `onClick` bindings (the overlay's button binds fourUIButon).
// A session's tap needs its position for a press: see docs/session-format.md.
#include "platform/core/engine.h"

namespace engine {

class UIButton : public Behaviour {
    VZ_BEHAVIOUR(UIButton)
  public:
    AuthoredEvent onClick;
    bool interactable = true;

    void Update() override;
    void Describe(FieldVisitor& v) override;
    // Whether a point in screen pixels (bottom-left origin, as the pointer
    // reports it) falls on the button's image.
    bool Contains(glm::vec2 point) const;
};

}  // namespace engine

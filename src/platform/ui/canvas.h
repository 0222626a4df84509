#pragma once
// Canvas: the root of a tree of UI elements. Its elements are laid out in pixels
// of `referenceResolution`, and the canvas is scaled to the screen as a whole:
// by the width's ratio (matchWidthOrHeight 0), the height's (1), or a geometric
// blend of both in between. UI elements outside any canvas use screen pixels.
#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace engine {

class Canvas : public Behaviour {
    VZ_BEHAVIOUR(Canvas)
  public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;
    void Describe(FieldVisitor& v) override;

    // Screen pixels per canvas pixel.
    float ScaleFactor(glm::vec2 screenSize) const;
};

}  // namespace engine

#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Canvas::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
}

float Canvas::ScaleFactor(glm::vec2 screenSize) const {
    // A zero or negative reference side would give an infinite scale: such a
    // side takes no part in the match.
    const bool useW = referenceResolution.x > 0 && screenSize.x > 0;
    const bool useH = referenceResolution.y > 0 && screenSize.y > 0;
    if (!useW && !useH) return 1.0f;
    const float lw = useW ? std::log2(screenSize.x / referenceResolution.x) : 0.0f;
    const float lh = useH ? std::log2(screenSize.y / referenceResolution.y) : 0.0f;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    if (!useW) m = 1.0f;
    if (!useH) m = 0.0f;
    return std::exp2(lw + (lh - lw) * m);
}

}  // namespace engine

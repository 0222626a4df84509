/*
 * Names the fields of the rectangle and the image to a visitor; the image hands over its Behaviour
 * fields before its own.
 */
#include "platform/ui/image.h"

#include "platform/render/texture.h"

namespace engine {

void UIRect::Describe(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("offsetMin", offsetMin);
    v.Field("offsetMax", offsetMax);
}

void UIImage::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("color", color);
    v.Field("sprite", sprite);
    v.Field("rect", rect);
    v.Field("sortingOrder", sortingOrder);
}

}  // namespace engine

/*
 * Passes UIText's fields to a visitor under string names, after those of its Behaviour base.
 */
#include "platform/ui/ui_text.h"

namespace engine {

void UIText::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize);
    v.Field("color", color);
    v.Field("alignment", alignment);
    v.Field("rect", rect);
    v.Field("sortingOrder", sortingOrder);
}

}  // namespace engine

/*
 * Registers the UI module's behaviours with the type registry, giving each one a name and a short
 * description.
 */
#include "platform/core/type_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fwd.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text.h"

namespace engine::ui {

void RegisterTypes(TypeRegistry& types) {
    // Adjacent string literals join into one text, so the space that ends a piece is what keeps
    // the words on either side of the break apart.
    types.Register<Canvas>("Canvas",
                           "Root of a UI tree, laid out in pixels of its reference "
                           "resolution and scaled to the screen");
    types.Register<UIImage>("UIImage",
                            "A screen-space picture: a tinted sprite in an anchored rectangle");
    types.Register<UIText>("UIText",
                           "A text element in the default font, aligned in its rectangle");
    types.Register<UIButton>("UIButton",
                             "Invokes its onClick bindings when a tap lands inside its node's UI "
                             "image");
}

}  // namespace engine::ui

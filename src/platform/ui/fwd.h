#pragma once
// The UI module's names, declared, and the registration of its behaviours.
namespace engine {

class TypeRegistry;
class Canvas;
class UIImage;
class UIText;
class UIButton;
class UIContext;
class UIRenderer;
class FontFace;
struct GUI;

namespace ui {

// Canvas, UIImage, UIText, UIButton.
void RegisterTypes(TypeRegistry& types);

}  // namespace ui
}  // namespace engine

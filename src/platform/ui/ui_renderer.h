#pragma once
// UIRenderer: the UI part of a World's frames. Over the finished picture it
// draws the UI elements of the loaded scenes, and after the behaviours' OnGUI
// the GUI labels they queued. Each World has its own, made on first use.
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_painter.h"

namespace engine {

class FrameRenderer;
class RenderTexture;

class UIRenderer {
  public:
    // Adds the UI to the frames `renderer` draws; a second call for the same
    // renderer changes nothing.
    static void Install(FrameRenderer& renderer);
    static UIRenderer& Current();

    void DrawElements(RenderTexture& screen);
    void DrawLabels(RenderTexture& screen);

    // What the last draws sent, for tests and tools.
    const UIDrawList& elementList() const { return _elementList; }
    const UIDrawList& labelList() const { return _labelList; }

  private:
    const FrameRenderer* _installedOn = nullptr;
    UIPainter _painter;  // one, so elements and labels share their glyph textures
    UIDrawList _elementList, _labelList;
};

}  // namespace engine

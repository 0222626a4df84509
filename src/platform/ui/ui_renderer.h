#pragma once
// UIRenderer: the UI part of a World's frames. Over the finished picture it
// draws the UI elements of the loaded scenes, and after the behaviours' OnGUI
// the GUI labels they queued. A World service, installed with the World's
// frame renderer and destroyed with the World.
#include "platform/core/fwd.h"
#include "platform/render/fwd.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_painter.h"

namespace engine {

class UIRenderer {
  public:
    // Makes the World's UI renderer (and its UIContext, when it has none) and
    // adds the UI to the frames `renderer` draws for `world`; a second call
    // for the same renderer changes nothing.
    static UIRenderer& Install(World& world, FrameRenderer& renderer);
    // The World's UI renderer; an EngineError when none is installed.
    static UIRenderer& Of(World& world);

    explicit UIRenderer(World& world) : _world(world) {}

    void DrawElements(RenderTexture& screen);
    void DrawLabels(RenderTexture& screen);

    // What the last draws sent, for tests and tools.
    const UIDrawList& elementList() const { return _elementList; }
    const UIDrawList& labelList() const { return _labelList; }

  private:
    World& _world;
    const FrameRenderer* _installedOn = nullptr;
    UIPainter _painter;  // one, so elements and labels share their glyph textures
    UIDrawList _elementList, _labelList;
};

}  // namespace engine

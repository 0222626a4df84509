/*
 * Hooks UI drawing into a frame renderer and keeps one UIRenderer per World. Both passes take the
 * same path: clear their list, build quads into it, paint it over the screen picture. The
 * callbacks capture nothing and call Current() at each draw, so they serve the World current at
 * that moment.
 */
#include "platform/ui/ui_renderer.h"

#include <memory>

#include "platform/core/world.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/render_texture.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_elements.h"

namespace engine {

namespace {
PerWorld<std::shared_ptr<UIRenderer>> g_renderer;

RenderTexture& ScreenPicture(RenderTexture* screen) {
    if (!screen || screen->isDestroyed())
        throw MissingReferenceError("UI: the screen picture is missing");
    return *screen;
}
}  // namespace

UIRenderer& UIRenderer::Current() {
    World::Require();
    std::shared_ptr<UIRenderer>& r = g_renderer.get();
    if (!r) r = std::make_shared<UIRenderer>();
    return *r;
}

void UIRenderer::Install(FrameRenderer& renderer) {
    UIRenderer& ui = Current();
    // Without this check a repeated install would add both callbacks again and draw the UI twice a
    // frame.
    if (ui._installedOn == &renderer) return;
    ui._installedOn = &renderer;
    renderer.AddOverlay(
        [](RenderTexture* screen) { Current().DrawElements(ScreenPicture(screen)); });
    renderer.AddGuiDrawer(
        [](RenderTexture* screen) { Current().DrawLabels(ScreenPicture(screen)); });
}

void UIRenderer::DrawElements(RenderTexture& screen) {
    // Cleared at the start, not after painting, so elementList() still holds the last draw.
    _elementList.Clear();
    const glm::vec2 size(static_cast<float>(screen.width()), static_cast<float>(screen.height()));
    BuildUIElements(CollectUIElements(World::Require(), size), UIContext::Current(), _elementList);
    _painter.Paint(_elementList, screen);
}

void UIRenderer::DrawLabels(RenderTexture& screen) {
    _labelList.Clear();
    BuildGUILabels(GUI::queuedLabels(), UIContext::Current(), _labelList);
    _painter.Paint(_labelList, screen);
}

}  // namespace engine

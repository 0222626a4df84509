/*
 * Draws a World's UI in two passes, each refilling its own quad list and painting it onto the
 * screen picture. Elements are collected from the scenes for the picture's size; labels come from
 * the UIContext under the current frame number. Install hooks both passes into the frame renderer.
 */
#include "platform/ui/ui_renderer.h"

#include "platform/core/world.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/render_texture.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_elements.h"

namespace engine {

namespace {

RenderTexture& ScreenPicture(RenderTexture* screen) {
    if (!screen || screen->isDestroyed())
        throw MissingReferenceError("UI: the screen picture is missing");
    return *screen;
}
}  // namespace

UIRenderer& UIRenderer::Install(World& world, FrameRenderer& renderer) {
    // Both passes require the UIContext, so it must exist before a drawer can run.
    UIContext::Install(world);
    UIRenderer& ui = world.context().install<UIRenderer>(world);
    // Without this check a repeated call would add the drawers again and blend the UI twice.
    if (ui._installedOn == &renderer) return ui;
    ui._installedOn = &renderer;
    // Looked up at each draw: the drawers end with the engine's error, not a
    // dangling pointer, should the service be gone.
    renderer.AddOverlay(
        [&world](RenderTexture* screen) { Of(world).DrawElements(ScreenPicture(screen)); });
    renderer.AddGuiDrawer(
        [&world](RenderTexture* screen) { Of(world).DrawLabels(ScreenPicture(screen)); });
    return ui;
}

UIRenderer& UIRenderer::Of(World& world) {
    return world.context().require<UIRenderer>();
}

void UIRenderer::DrawElements(RenderTexture& screen) {
    _elementList.Clear();
    const glm::vec2 size(static_cast<float>(screen.width()), static_cast<float>(screen.height()));
    BuildUIElements(CollectUIElements(_world, size), UIContext::Of(_world), _elementList);
    _painter.Paint(_elementList, screen);
}

void UIRenderer::DrawLabels(RenderTexture& screen) {
    _labelList.Clear();
    UIContext& ui = UIContext::Of(_world);
    // The number must match the one the labels were queued under, since Labels empties the queue
    // on a mismatch.
    BuildGUILabels(ui.Labels(_world.time().frameCount), ui, _labelList);
    _painter.Paint(_labelList, screen);
}

}  // namespace engine

/*
 * Reads the screen's size at each call, so targets made at different times can differ in size.
 */
#include "effects/fx_targets.h"

#include "platform/render/render_texture.h"

engine::RenderTexture* MakeScreenTarget(const std::string& name) {
    return engine::RenderTexture::Create(engine::Screen::width(), engine::Screen::height(), 16,
                                         name);
}

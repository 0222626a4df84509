#include "effects/post_fx_stack.h"

#include "effects/fx_chain.h"
#include "effects/fx_targets.h"
#include "platform/render/graphics.h"
#include "platform/render/render_texture.h"

void PostFxStack::Start() {
    tempTexture1 = MakeScreenTarget("tempTexture1");
    tempTexture2 = MakeScreenTarget("tempTexture2");
}

void PostFxStack::OnRenderImage(engine::Texture* source, engine::RenderTexture* destination) {
    // A stack added during a frame can get that frame's camera image pass
    // before its Start has made the working images: it shows the picture as it
    // is, as with nothing on, rather than failing the pass.
    if (!tempTexture1 || !tempTexture2 || !FirstFxOn(fxStack)) {
        engine::Graphics::Blit(source, destination);
        return;
    }
    RunFxChain(fxStack, source, tempTexture1.Checked(), tempTexture2.Checked(), destination);
}

void PostFxStack::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("fxStack", fxStack);
}

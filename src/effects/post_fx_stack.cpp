#include "effects/post_fx_stack.h"

#include "effects/fx_chain.h"
#include "effects/fx_targets.h"
#include "platform/render/graphics.h"
#include "platform/render/render_texture.h"

void PostFxStack::Start() {
    tempTexture1 = MakeScreenTarget("tempTexture1");
    tempTexture2 = MakeScreenTarget("tempTexture2");
}

bool PostFxStack::FirstOnIsDestroyed() {
    std::vector<std::pair<engine::ObjectId, bool>> seen;
    bool firstFound = false, firstDestroyed = false;
    for (const engine::Ref<Fx>& entry : fxStack) {
        if (entry.id().IsEmpty()) continue;
        bool on = false;
        if (const Fx* fx = entry.get()) {
            on = fx->on;
        } else {
            // Destroyed: its switch is gone with it. One never seen is taken as
            // on, so that the search stops at it rather than reaching past it to
            // a live effect that a pass with the switch readable might not apply.
            bool seen = false;
            for (const auto& [id, was] : _seenOn)
                if (id == entry.id()) seen = true, on = was;
            if (!seen) on = true;
        }
        seen.emplace_back(entry.id(), on);
        if (on && !firstFound) {
            firstFound = true;
            firstDestroyed = !entry.get();
        }
    }
    _seenOn = std::move(seen);
    return firstDestroyed;
}

void PostFxStack::OnRenderImage(engine::Texture* source, engine::RenderTexture* destination) {
    // A stack added during a frame can get that frame's camera image pass
    // before its Start has made the working images: it shows the picture as it
    // is, as with nothing on, rather than failing the pass.
    const bool firstOnDestroyed = FirstOnIsDestroyed();
    if (!tempTexture1 || !tempTexture2 || firstOnDestroyed || !FirstFxOn(fxStack)) {
        engine::Graphics::Blit(source, destination);
        return;
    }
    RunFxChain(fxStack, source, tempTexture1.Checked(), tempTexture2.Checked(), destination);
}

void PostFxStack::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("fxStack", fxStack);
}

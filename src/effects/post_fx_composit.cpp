/*
 * Runs the listed effects as one and hands its strength down to them. SetIntensity and RenderFx
 * can both reach nested composites, so each holds a BusyScope for its whole run.
 */
#include "effects/post_fx_composit.h"

#include "effects/fx_chain.h"
#include "effects/fx_targets.h"
#include "platform/render/render_texture.h"

// Sets the flag for the length of a scope and clears it on every way out, exceptions included.
struct PostFxComposit::BusyScope {
    explicit BusyScope(PostFxComposit& c) : composit(c) {
        // Throws before setting the flag. A constructor that throws runs no destructor, so the
        // refused inner entry leaves the flag to the outer scope, which still owns it.
        if (composit._busy)
            throw engine::EngineError("PostFxComposit \"" + composit.node()->Path() +
                                      "\" lists itself among its components");
        composit._busy = true;
    }
    ~BusyScope() { composit._busy = false; }
    // A copied scope would clear the flag while the first one is still running.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    PostFxComposit& composit;
};

void PostFxComposit::Start() {
    tempTexture1 = MakeScreenTarget("tempTexture1");
    tempTexture2 = MakeScreenTarget("tempTexture2");
}

void PostFxComposit::SetIntensity(float value) {
    BusyScope busy(*this);
    _intensity = value;
    for (int i = 0; i < fxComponents.Count(); ++i)
        if (Fx* fx = fxComponents[i].get()) fx->SetIntensity(_intensity);
}

void PostFxComposit::RenderFx(engine::Texture* source, engine::RenderTexture* destination) {
    BusyScope busy(*this);
    RunFxChain(fxComponents, source, tempTexture1.Checked(), tempTexture2.Checked(), destination);
}

void PostFxComposit::Describe(engine::FieldVisitor& v) {
    Fx::Describe(v);
    v.Field("fxComponents", fxComponents);
}

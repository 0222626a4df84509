/*
 * Finds the first active effect of a list, and runs the active ones over two working images.
 */
#include "effects/fx_chain.h"

#include "platform/render/graphics.h"
#include "platform/render/render_texture.h"

Fx* FirstFxOn(const engine::CheckedList<engine::Ref<Fx>>& list) {
    for (const engine::Ref<Fx>& entry : list)
        if (Fx* fx = entry.get(); fx && fx->on) return fx;
    return nullptr;
}

void RunFxChain(const engine::CheckedList<engine::Ref<Fx>>& list, engine::Texture* source,
                engine::RenderTexture* work1, engine::RenderTexture* work2,
                engine::RenderTexture* destination) {
    engine::Graphics::Blit(source, work1);
    for (int i = 0; i < list.Count(); ++i) {
        Fx* fx = list[i].get();
        if (!fx || !fx->on) continue;
        // Copying work2 back keeps work1 the newest picture, so a skipped entry needs no step.
        // With two of three entries on, the chain itself makes four copies: one in, one after each
        // effect, one out.
        fx->RenderFx(work1, work2);
        engine::Graphics::Blit(work2, work1);
    }
    engine::Graphics::Blit(work1, destination);
}

#pragma once
// The pass that the stack and the composite share: the picture goes through
// every effect of the list that is on, in list order, by way of two working
// images, and the result lands in the destination.
//
// An entry that tests false (left empty by the author, or an effect destroyed
// since) has no `on` to read: it is skipped as if it were off.
#include "effects/fx.h"

// The first entry that exists and is on, or nullptr.
Fx* FirstFxOn(const engine::CheckedList<engine::Ref<Fx>>& list);

// source -> work1; for each effect on: effect(work1 -> work2), work2 -> work1;
// work1 -> destination. The list's count is read again at every index, so an
// effect that changes the list while it draws cannot make the loop read past
// its end.
void RunFxChain(const engine::CheckedList<engine::Ref<Fx>>& list, engine::Texture* source,
                engine::RenderTexture* work1, engine::RenderTexture* work2,
                engine::RenderTexture* destination);

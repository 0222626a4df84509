/*
 * Passes clip notifications on to the loader, which draws in its own Update.
 */
#include "vat/playable_behaviour_vat_player.h"

#include "vat/vat_loader.h"

void PlayableBehaviourVATPlayer::vatLoader(VATLoader* loader) {
    _vatLoader = loader;
}

void PlayableBehaviourVATPlayer::OnClipPlay(const engine::ClipFrame&) {
    _vatLoader->show();
}

void PlayableBehaviourVATPlayer::OnClipPause(const engine::ClipFrame&) {
    _vatLoader->hide();
}

void PlayableBehaviourVATPlayer::PrepareFrame(const engine::ClipFrame& frame) {
    // The cast drops the fraction: 0.99 s gives 29.7, hence frame 29.
    _vatLoader->frame = static_cast<int>(frame.time * FRAMES_PER_SECOND);
}

/*
 * Creates the clip's run-time behaviour and gives it the loader its key resolves to.
 */
#include "vat/playable_asset_vat_player.h"

#include "vat/playable_behaviour_vat_player.h"
#include "vat/vat_loader.h"

void PlayableAssetVATPlayer::DescribeExposed(engine::ExposedVisitor& v) {
    v.Exposed("_vatLoader", _vatLoader);
}

std::unique_ptr<engine::TimelineClipBehaviour> PlayableAssetVATPlayer::CreateBehaviour(
    const engine::ExposedReferenceResolver& table) const {
    auto behaviour = std::make_unique<PlayableBehaviourVATPlayer>();
    // Not checked here: a missing loader raises its error when the clip first uses it.
    behaviour->vatLoader(_vatLoader.Resolve(table).get());
    return behaviour;
}

/*
 * Enters the loader, the shader-time behaviour and the timeline clip in the class table, each with
 * the name content files use for it and the one-line description that `vuruz classes` prints.
 */
#include "platform/core/type_registry.h"
#include "vat/fwd.h"
#include "vat/playable_asset_vat_player.h"
#include "vat/set_animation_time.h"
#include "vat/vat_loader.h"

namespace vat {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<VATLoader>(
        "VATLoader", "Draws many copies of a vertex-animated mesh in one indirect draw per frame");
    types.Register<SetAnimationTime>(
        "SetAnimationTime", "Feeds a material a running real time from 10 s, \"_AnimationTime\"");
    types.Register<PlayableAssetVATPlayer>(
        "PlayableAssetVATPlayer",
        "Shows a VATLoader while the clip plays, at the clip's frame (30 a second)");
}

}  // namespace vat

#pragma once
// Why a content file's "class" makes nothing at its place: scene components
// take behaviours and custom timeline clips take clip classes, both from the
// one class table (core/type_registry.h).
#include <string>

#include "platform/core/type_registry.h"

namespace engine::content {

// The reason `name` is no class of the `wanted` kind:
//     unknown component class 'SlopeControler' (did you mean 'SlopeController'?)
//     'PlayableDirector' is a behaviour, not a clip class
//     unknown clip class 'Glow' (clip classes: FlashClip, PlayableAssetVATPlayer)
// Clip classes are few, so a name near none of them lists them all; the
// behaviours are too many for that.
std::string UnknownClassReason(const std::string& name, ClassKind wanted);

}  // namespace engine::content

#pragma once
// The player's log markers of tracking: every change of an image target's
// status, as the behaviours hear it ("image target 'slope02': extended_tracked"),
// logged in the frame it happened. A run from a session and a run with the
// image tracker can so be compared line by line.
#include "platform/core/registration.h"
#include "platform/core/world.h"

namespace vuruz {

// Logs from the next frame on, until the returned handle goes.
engine::Registration LogTargetStatusChanges(engine::World& world);

}  // namespace vuruz

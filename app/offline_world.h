#pragma once
// A World that nothing steps, on a given render device: `vuruz check` loads
// content into one, `vuruz classes` makes fresh components in one, and
// `track` and `evaluate` read their scene's targets from one (TrackedScene).
// The World is current on this thread for as long as it lives.
#include "platform/core/registration.h"
#include "platform/core/world.h"
#include "platform/render/device.h"

namespace vuruz {

struct OfflineWorld {
    explicit OfflineWorld(engine::render::Device& device)
        : deviceLoan(world.context().lend<engine::render::Device>(device)) {}
    engine::World world;
    engine::Registration deviceLoan;
};

}  // namespace vuruz

#pragma once
// A scene file of the fuzz root checked as `vuruz check` and the player's
// loader do: read, built in the template store with everything it refers to,
// rolled back. Every class the player knows is registered once.
#include <string>

#include "fuzz_root.h"
#include "modules/register_all_types.h"
#include "platform/content/content_loader.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"

namespace fuzzing {

inline void RegisterClasses() {
    modules::RegisterAllTypes(engine::TypeRegistry::Get());
}

inline void CheckScene(const std::string& scene) {
    engine::render::RecordingDevice device;
    engine::World world;
    engine::InstallStandardServices(world);
    const engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    engine::content::ContentLoader loader(world, FuzzRoot());
    loader.Check(scene);
    world.Step(0.0);  // frees what the check rolled back
}

}  // namespace fuzzing

// Scene and template files, checked as `vuruz check` and the player's loader
// do: read, built in the template store with everything they refer to, rolled
// back. A refused file is an answer, not a finding.
#include "fuzz_root.h"
#include "modules/register_all_types.h"
#include "platform/content/content_loader.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"

// The scene files name every class the player knows.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    modules::RegisterAllTypes(engine::TypeRegistry::Get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::WriteInput("fuzz.scene.json", data, size);
    engine::render::RecordingDevice device;
    engine::World world;
    engine::InstallStandardServices(world);
    const engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    engine::content::ContentLoader loader(world, fuzzing::FuzzRoot());
    loader.Check("fuzz.scene.json");
    world.Step(0.0);  // frees what the check rolled back
    return 0;
}

// Timeline files, read as a scene's director names them: the input is the
// timeline, a fixed scene holds the director, and the scene is checked as
// `vuruz check` does. A refused file is an answer, not a finding.
#include <fstream>

#include "fuzz_root.h"
#include "modules/register_all_types.h"
#include "platform/content/content_loader.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    modules::RegisterAllTypes(engine::TypeRegistry::Get());
    std::ofstream(fuzzing::FuzzRoot() / "timeline_host.scene.json")
        << R"({"nodes": [{"name": "Stage", "components": [{"class": "PlayableDirector",
             "fields": {"playableAsset": {"asset": "fuzz.timeline.json"}}}]}]})";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::WriteInput("fuzz.timeline.json", data, size);
    engine::render::RecordingDevice device;
    engine::World world;
    engine::InstallStandardServices(world);
    const engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    engine::content::ContentLoader loader(world, fuzzing::FuzzRoot());
    loader.Check("timeline_host.scene.json");
    world.Step(0.0);  // frees what the check rolled back
    return 0;
}

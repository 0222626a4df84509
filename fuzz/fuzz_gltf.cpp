// glTF meshes (.gltf text or .glb binary, told apart by their first bytes),
// read as the asset library reads them.
#include "fuzz_root.h"
#include "platform/content/content_root.h"
#include "platform/content/gltf_mesh.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzing::WriteInput("fuzz.glb", data, size);
    engine::render::RecordingDevice device;
    engine::World world;
    engine::InstallStandardServices(world);
    const engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    const engine::content::ContentRoot root(fuzzing::FuzzRoot());
    std::string error;
    if (engine::Mesh* mesh = engine::content::ReadGltfMesh(root, path, "fuzz", error))
        world.Destroy(mesh);
    world.Step(0.0);
    return 0;
}

// glTF files (.gltf text or .glb binary, told apart by their first bytes),
// read as the asset library reads them: every mesh, skin and animation. Each
// mesh is then made ready to draw with the file's first skin (the skeleton
// made, the morph applied, the palette and the bounds worked out) in a few
// poses of each animation, as a scene would play it: faults are engine
// errors, never more.
#include "fuzz_root.h"
#include "platform/anim/animation_clip.h"
#include "platform/content/content_root.h"
#include "platform/content/gltf_file.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"
#include "platform/render/recording/recording_device.h"
#include "platform/render/skin.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/services/standard_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzing::WriteInput("fuzz.glb", data, size);
    engine::render::RecordingDevice device;
    engine::World world;
    engine::InstallStandardServices(world);
    const engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    const engine::content::ContentRoot root(fuzzing::FuzzRoot());
    std::string error;
    engine::content::GltfFile file;
    if (!engine::content::ReadGltfFile(root, path, "fuzz", file, error)) return 0;
    for (const engine::content::GltfPart& m : file.meshes) {
        engine::Node* node = world.CreateNode("Figure");
        auto* r = world.AddComponent<engine::SkinnedMeshRenderer>(node);
        r->mesh = static_cast<engine::Mesh*>(m.object);
        if (!file.skins.empty()) r->skin = static_cast<engine::Skin*>(file.skins.front().object);
        r->BuildSkeleton();
        for (const engine::content::GltfPart& a : file.animations) {
            const auto* clip = static_cast<const engine::AnimationClip*>(a.object);
            for (float f : {0.0f, 0.5f, 1.0f}) {
                clip->Apply(node, f * clip->length);
                try {
                    const std::vector<glm::vec4>* rows = nullptr;
                    r->MeshToDraw(rows);
                    r->WorldBounds();
                } catch (const engine::EngineError&) {
                }
            }
        }
        world.Destroy(node);
    }
    file.DestroyAll();
    world.Step(0.0);
    return 0;
}

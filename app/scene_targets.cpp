#include "scene_targets.h"

#include "platform/ar/ar_session.h"
#include "platform/ar/replay/session_file.h"
#include "platform/render/camera.h"

namespace vuruz {

std::vector<engine::ar::TrackerTarget> SceneTrackerTargets(engine::World& world,
                                                           const std::filesystem::path& root) {
    std::vector<engine::ar::TrackerTarget> out;
    engine::ar::ArSession& session = engine::ar::ArSession::Of(world);
    for (const std::string& name : engine::ar::DeclaredTargetNames(world)) {
        const std::vector<engine::ar::ImageTarget*> found = session.FindTargets(name);
        if (found.empty()) continue;  // only in templates: nothing to look for yet
        engine::ar::TrackerTarget t;
        t.name = name;
        t.picture = found.front()->picture.empty() ? "" : (root / found.front()->picture).string();
        t.physicalWidth = found.front()->physicalWidth;
        out.push_back(std::move(t));
    }
    return out;
}

engine::ar::CameraIntrinsics TrackerCamera(
    const std::optional<engine::ar::CameraIntrinsics>& given) {
    if (given) return *given;
    engine::ar::CameraIntrinsics camera;
    if (const engine::Camera* main = engine::Camera::main()) camera.verticalFov = main->fieldOfView;
    return camera;
}

}  // namespace vuruz

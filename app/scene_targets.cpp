/*
 * Turns a scene's image targets into what the tracker takes, and judges them while the scene
 * loads. TrackerTargetOf builds the target for both uses, so the check at load and the list handed
 * to the tracker resolve a picture in the same way. SceneTargetCheck must exist before the scene
 * is loaded for its answers to count; SceneTrackerTargets reads the World afterwards.
 */
#include "scene_targets.h"

#include "platform/ar/ar_session.h"
#include "platform/ar/replay/session_file.h"
#include "platform/render/camera.h"

namespace vuruz {

engine::ar::TrackerTarget TrackerTargetOf(const engine::content::ContentRoot& root,
                                          const std::string& name, const std::string& picture,
                                          float physicalWidth) {
    engine::ar::TrackerTarget t;
    t.name = name;
    t.physicalWidth = physicalWidth;
    if (!picture.empty()) {
        const engine::content::ResolvedPath p = root.Resolve(picture);
        // A resolved path takes its display name; a failed one stays as written, with the reason
        // in pictureFault. An empty picture sets neither.
        t.picture = p.ok ? root.Display(p.relative) : picture;
        if (!p.ok) t.pictureFault = p.reason;
    }
    return t;
}

// A true result from ReadTargetKeys means the read failed, so keys gathered up to then are
// dropped.
SceneTargetCheck::SceneTargetCheck(engine::World& world, const std::filesystem::path& root,
                                   const std::filesystem::path& database)
    : _root(root), _loan(world.context().lend<engine::ar::TargetPictureCheck>(*this)) {
    // A database that cannot be read vouches for nothing: the tracker refuses
    // it with its reason when it loads.
    if (!database.empty() && engine::ar::ReadTargetKeys(database, _vouched)) _vouched.clear();
}

std::string SceneTargetCheck::Fault(const std::string& targetName, const std::string& picture,
                                    float physicalWidth) const {
    const engine::ar::TrackerTarget target =
        TrackerTargetOf(_root, targetName, picture, physicalWidth);
    // Checked first because a match saves the costly TargetFault; an empty string means no fault.
    if (engine::ar::Vouches(_vouched, target)) return "";
    return engine::ar::TargetFault(target);
}

std::vector<engine::ar::TrackerTarget> SceneTrackerTargets(engine::World& world,
                                                           const std::filesystem::path& root) {
    std::vector<engine::ar::TrackerTarget> out;
    const engine::content::ContentRoot content(root);
    engine::ar::ArSession& session = engine::ar::ArSession::Of(world);
    for (const std::string& name : engine::ar::DeclaredTargetNames(world)) {
        const std::vector<engine::ar::ImageTarget*> found = session.FindTargets(name);
        if (found.empty()) continue;  // only in templates: nothing to look for yet
        out.push_back(
            TrackerTargetOf(content, name, found.front()->picture, found.front()->physicalWidth));
    }
    return out;
}

engine::ar::CameraIntrinsics TrackerCamera(
    const std::optional<engine::ar::CameraIntrinsics>& given) {
    if (given) return *given;
    engine::ar::CameraIntrinsics camera;
    // Without a main camera the default CameraIntrinsics is returned as it is.
    if (const engine::Camera* main = engine::Camera::main()) camera.verticalFov = main->fieldOfView;
    return camera;
}

}  // namespace vuruz

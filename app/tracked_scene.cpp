#include "tracked_scene.h"

#include "platform/ar/ar_session.h"
#include "platform/content/content_loader.h"
#include "scene_targets.h"

namespace vuruz {

TrackedScene::TrackedScene(const ContentLocation& where)
    : _root(where.root), _scene((where.root / where.scene).generic_string()) {
    engine::ar::ArSession::Install(world());
    engine::content::ContentLoader loader(world(), where.root);
    loader.LoadScene(where.scene);
}

std::vector<engine::ar::TrackerTarget> TrackedScene::Targets() {
    return SceneTrackerTargets(world(), _root);
}

std::vector<engine::ar::TrackerTarget> TrackedScene::TargetsTo(const std::string& verb) {
    std::vector<engine::ar::TrackerTarget> targets = Targets();
    if (targets.empty())
        throw engine::ProblemError(
            {{.file = _scene,
              .reason = "the scene declares no image target, there is nothing to " + verb}});
    return targets;
}

}  // namespace vuruz

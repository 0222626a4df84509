#include "tracked_scene.h"

#include "platform/ar/ar_session.h"
#include "platform/content/content_loader.h"
#include "scene_targets.h"

namespace vuruz {

TrackedScene::TrackedScene(const ContentLocation& where, const std::filesystem::path& database)
    : _root(where.root), _targetCheck(_offline.world, _root, database) {
    engine::ar::ArSession::Install(world());
    engine::content::ContentLoader loader(world(), where.root);
    loader.LoadScene(where.scene);
}

std::vector<engine::ar::TrackerTarget> TrackedScene::Targets() {
    return SceneTrackerTargets(world(), _root);
}

}  // namespace vuruz

#include "tracked_scene.h"

#include "platform/ar/ar_session.h"
#include "platform/content/content_loader.h"
#include "scene_targets.h"

namespace vuruz {

TrackedScene::TrackedScene(const ContentLocation& where) : _root(where.root) {
    engine::ar::ArSession::Install(world());
    _frame = &engine::CameraFrame::Install(world());
    engine::content::ContentLoader loader(world(), where.root);
    loader.LoadScene(where.scene);
}

std::vector<engine::ar::TrackerTarget> TrackedScene::Targets() {
    return SceneTrackerTargets(world(), _root);
}

}  // namespace vuruz

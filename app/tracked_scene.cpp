/*
 * Loads a scene into an offline World to read its image targets, and opens the video they are
 * looked for in. The constructor does the whole load, so Targets and TargetsTo can read the World
 * at once; TargetsTo adds the demand that there is at least one target.
 */
#include "tracked_scene.h"

#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/target_picture.h"
#include "platform/content/content_loader.h"
#include "platform/media/media_error.h"
#include "run_support.h"
#include "scene_targets.h"

namespace vuruz {

std::unique_ptr<engine::VideoDecoder> OpenVideoToTrack(const std::string& file,
                                                       const std::string& owner,
                                                       const std::string& what) {
    try {
        std::unique_ptr<engine::VideoDecoder> video = engine::VideoDecoder::Open(file);
        // Frames too small to look in are refused here, not met frame by frame.
        const engine::VideoInfo info = video->info();
        // An empty string means the size will do. The throw lands in the catch below, so a small
        // video is reported like one that does not open.
        if (std::string small = engine::ar::PictureSizeFault(info.width, info.height);
            !small.empty())
            throw engine::MediaError(file, small);
        return video;
    } catch (const engine::MediaError& e) {
        throw MediaFault(owner, what, e);
    }
}

TrackedScene::TrackedScene(const ContentLocation& where, const std::filesystem::path& database)
    : _root(where.root),
      _scene((where.root / where.scene).generic_string()),
      _targetCheck(_offline.world, _root, database) {
    // Targets looks the image targets up through this session, so the World must have one.
    engine::ar::ArSession::Install(world());
    _frame = &engine::CameraFrame::Install(world());
    // _targetCheck is already lent to the World here, so it can judge targets during this load.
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

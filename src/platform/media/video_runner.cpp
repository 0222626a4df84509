#include "platform/media/video_runner.h"

#include <memory>

#include "platform/anim/animator_runner.h"
#include "platform/media/video_player.h"

namespace engine {

VideoRunner& VideoRunner::Of(World& world) {
    if (auto* r = world.GetService<VideoRunner>()) return *r;
    AnimatorRunner::Of(world);  // keep the animation phase's hooks in one order
    auto runner = std::make_shared<VideoRunner>();
    world.SetService<VideoRunner>(runner.get());
    world.AddFrameHook(FramePhase::AfterUpdate, [runner](World& w) { runner->Step(w); });
    return *runner;
}

void VideoRunner::Add(VideoPlayer* player) {
    _players.push_back(player);
}

void VideoRunner::Step(World& world) {
    const double dt = world.time().deltaTime;
    bool pruned = false;
    for (size_t i = 0; i < _players.size(); ++i) {
        VideoPlayer* p = _players[i].get();
        if (!p) {
            pruned = true;
            continue;
        }
        if (p->isActiveAndEnabled()) world.Guard(p, "video", [&] { p->Advance(dt); });
    }
    if (pruned) std::erase_if(_players, [](const Ref<VideoPlayer>& r) { return !r; });
}

}  // namespace engine

/*
 * Keeps the players of a World and advances them from one system in the animation phase, dropping
 * the entries whose player is gone.
 */
#include "platform/media/video_runner.h"

#include "platform/core/world.h"
#include "platform/media/video_player.h"

namespace engine {

VideoRunner& VideoRunner::Install(World& world) {
    return world.context().install<VideoRunner>(world);
}

VideoRunner& VideoRunner::Of(World& world) {
    return world.context().require<VideoRunner>();
}

VideoRunner::VideoRunner(World& world)
    : _system(world.systems().Add(FramePhase::Animation, ORDER, [this](World& w) { Step(w); })) {}

void VideoRunner::Add(VideoPlayer* player) {
    _players.push_back(player);
}

void VideoRunner::Step(World& world) {
    const double dt = world.time().deltaTime;
    bool pruned = false;
    // An index stays valid when Add grows the list during the pass; a player added then is
    // advanced in the same pass.
    for (size_t i = 0; i < _players.size(); ++i) {
        VideoPlayer* p = _players[i].get();
        if (!p) {
            pruned = true;
            continue;
        }
        if (p->isActiveAndEnabled()) world.Guard(p, "video", [&] { p->Advance(dt); });
    }
    // Erased after the loop, so no index shifts under it.
    if (pruned) std::erase_if(_players, [](const Ref<VideoPlayer>& r) { return !r; });
}

}  // namespace engine

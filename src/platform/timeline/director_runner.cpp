/*
 * Advances the directors of one World from a system in its animation phase. A director adds itself
 * through Add; Step then drives those that are enabled, playing and not in manual mode, and drops
 * the ones that no longer exist.
 */
#include "platform/timeline/director_runner.h"

#include "platform/core/world.h"
#include "platform/timeline/playable_director.h"

namespace engine {

DirectorRunner& DirectorRunner::Install(World& world) {
    return world.context().install<DirectorRunner>(world);
}

DirectorRunner& DirectorRunner::Of(World& world) {
    return world.context().require<DirectorRunner>();
}

DirectorRunner::DirectorRunner(World& world)
    : _system(world.systems().Add(FramePhase::Animation, ORDER, [this](World& w) { Step(w); })) {}

void DirectorRunner::Add(PlayableDirector* director) {
    _directors.push_back(director);
}

void DirectorRunner::Step(World& world) {
    const TimeState& clock = world.time();
    bool pruned = false;
    // Advancing a timeline may wake another director, which calls Add, so the loop uses an index
    // and reads the size again each turn.
    for (size_t i = 0; i < _directors.size(); ++i) {
        PlayableDirector* d = _directors[i].get();
        if (!d) {
            pruned = true;
            continue;
        }
        if (!d->isActiveAndEnabled() || d->state() != PlayState::Playing) continue;
        if (d->timeUpdateMode == DirectorUpdateMode::Manual) continue;
        const double dt = d->timeUpdateMode == DirectorUpdateMode::Unscaled
                              ? clock.unscaledDeltaTime
                              : clock.deltaTime;
        world.Guard(d, "timeline", [&] { d->Advance(dt); });
    }
    // Removal waits until the loop is over, so that no index shifts under it.
    if (pruned) std::erase_if(_directors, [](const Ref<PlayableDirector>& r) { return !r; });
}

}  // namespace engine

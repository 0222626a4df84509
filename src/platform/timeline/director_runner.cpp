#include "platform/timeline/director_runner.h"

#include <memory>

#include "platform/anim/animator_runner.h"
#include "platform/timeline/playable_director.h"

namespace engine {

DirectorRunner& DirectorRunner::Of(World& world) {
    if (auto* r = world.GetService<DirectorRunner>()) return *r;
    AnimatorRunner::Of(world);  // animators first: a timeline's poses win
    auto runner = std::make_shared<DirectorRunner>();
    world.SetService<DirectorRunner>(runner.get());
    world.AddFrameHook(FramePhase::AfterUpdate, [runner](World& w) { runner->Step(w); });
    return *runner;
}

void DirectorRunner::Add(PlayableDirector* director) {
    _directors.push_back(director);
}

void DirectorRunner::Step(World& world) {
    const TimeState& clock = world.time();
    bool pruned = false;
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
    if (pruned) std::erase_if(_directors, [](const Ref<PlayableDirector>& r) { return !r; });
}

}  // namespace engine

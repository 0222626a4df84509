#include "platform/media/audio_runner.h"

#include <memory>

#include "platform/anim/animator_runner.h"
#include "platform/core/world.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"

namespace engine {

AudioRunner& AudioRunner::Of(World& world) {
    if (auto* r = world.GetService<AudioRunner>()) return *r;
    AnimatorRunner::Of(world);  // keep the animation phase's hooks in one order
    auto runner = std::make_shared<AudioRunner>();
    world.SetService<AudioRunner>(runner.get());
    world.AddFrameHook(FramePhase::AfterUpdate, [runner](World& w) { runner->Step(w); });
    return *runner;
}

void AudioRunner::Add(AudioSource* source) {
    _sources.push_back(source);
}

void AudioRunner::Step(World& world) {
    const double dt = world.time().deltaTime;
    bool pruned = false;
    for (size_t i = 0; i < _sources.size(); ++i) {
        AudioSource* s = _sources[i].get();
        if (!s) {
            pruned = true;
            continue;
        }
        if (s->isPlaying()) world.Guard(s, "audio", [&] { s->Advance(dt); });
    }
    if (pruned) std::erase_if(_sources, [](const Ref<AudioSource>& r) { return !r; });
}

int AudioRunner::BeginEntry(World& world, const AudioSource& source, AudioClip& clip) {
    AudioLogEntry e;
    e.clip = clip.name;
    e.clipRef = &clip;
    e.source = source.node()->Path();
    e.volume = source.volume;
    e.loop = source.loop;
    e.startFrame = world.time().frameCount;
    e.startTime = world.time().realtimeSinceStartup;
    _log.push_back(std::move(e));
    return static_cast<int>(_log.size()) - 1;
}

void AudioRunner::EndEntry(World& world, int entry) {
    if (entry < 0 || entry >= static_cast<int>(_log.size())) return;
    AudioLogEntry& e = _log[static_cast<size_t>(entry)];
    if (e.stopped) return;
    e.stopped = true;
    e.stopFrame = world.time().frameCount;
    e.stopTime = world.time().realtimeSinceStartup;
}

}  // namespace engine

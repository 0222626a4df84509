/*
 * Drives the World's sound from two frame systems: Step advances the sources' clocks, and Mix
 * later brings the mixer's stream up to the real-time clock. Sources join through Add and report
 * their plays through BeginEntry and EndEntry, using an index into the log as the handle.
 */
#include "platform/media/audio_runner.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"

namespace engine {

AudioRunner& AudioRunner::Install(World& world) {
    return world.context().install<AudioRunner>(world);
}

AudioRunner& AudioRunner::Of(World& world) {
    return world.context().require<AudioRunner>();
}

// The clocks run in the animation phase; the frame's sound is mixed at its end.
// A sound played anywhere in the frame starts at the frame's clock sample, the
// end of the frame's own block.
AudioRunner::AudioRunner(World& world)
    : _system(world.systems().Add(FramePhase::Animation, ORDER, [this](World& w) { Step(w); })),
      _mix(world.systems().Add(FramePhase::EndOfFrame, ORDER, [this](World& w) { Mix(w); })) {}

void AudioRunner::Add(AudioSource* source) {
    _sources.push_back(source);
}

void AudioRunner::Step(World& world) {
    const double dt = world.time().deltaTime;
    bool pruned = false;
    // Indexed, because an Add during the loop may reallocate the vector; a source added that way
    // is still reached in this step. Dead references are erased only afterwards, so that no index
    // shifts.
    for (size_t i = 0; i < _sources.size(); ++i) {
        AudioSource* s = _sources[i].get();
        if (!s) {
            pruned = true;
            continue;
        }
        if (s->isBusy()) world.Guard(s, "audio", [&] { s->Advance(dt); });
    }
    if (pruned) std::erase_if(_sources, [](const Ref<AudioSource>& r) { return !r; });
}

int64_t AudioRunner::ClockSample(World& world) {
    // Rounded from the absolute time, so rounding errors do not add up: at 144 frames per second
    // the blocks are 333, 334 and 333 samples, exactly 1,000 after three frames.
    return std::llround(world.time().realtimeSinceStartup * AudioMixer::SAMPLE_RATE);
}

void AudioRunner::Mix(World& world) {
    // A clock that has not moved gives an empty block.
    _mixer.Mix(ClockSample(world) - _mixer.position());
}

int AudioRunner::BeginEntry(World& world, const AudioSource& source, AudioClip& clip, float volume,
                            bool oneShot) {
    AudioLogEntry e;
    e.clip = clip.name;
    e.clipRef = &clip;
    e.source = source.node()->Path();
    e.volume = volume;
    e.loop = source.loop && !oneShot;
    e.oneShot = oneShot;
    e.startFrame = world.time().frameCount;
    e.startTime = world.time().realtimeSinceStartup;
    _log.push_back(std::move(e));
    // The log only grows, so the index stays valid where a reference would not survive the next
    // push_back.
    return static_cast<int>(_log.size()) - 1;
}

void AudioRunner::EndEntry(World& world, int entry) {
    if (entry < 0 || entry >= static_cast<int>(_log.size())) return;
    AudioLogEntry& e = _log[static_cast<size_t>(entry)];
    // The first end counts; ending an entry again keeps its stop time.
    if (e.stopped) return;
    e.stopped = true;
    e.stopFrame = world.time().frameCount;
    e.stopTime = world.time().realtimeSinceStartup;
}

}  // namespace engine

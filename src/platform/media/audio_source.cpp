#include "platform/media/audio_source.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_runner.h"

namespace engine {

namespace {
// Clocks compare with this slack, like the engine's waits: a 1 s clip ends after
// exactly 30 steps of 1/30 s.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

void AudioSource::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("clip", clip);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
    v.Field("volume", volume);
}

void AudioSource::Register() {
    if (_registered) return;
    _registered = true;
    AudioRunner::Of(*world()).Add(this);
}

void AudioSource::Awake() {
    Register();
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Play() {
    AudioClip* c = clip.get();
    if (!c) return;
    // Asked before its own wake-up (from a neighbour's Awake), an enabled source
    // on an active node can play already.
    if (!enabled() || !node()->activeInHierarchy() || node()->IsTemplate()) {
        world()->Log(
            LogLevel::Warning,
            "AudioSource.Play: cannot play a disabled audio source on '" + node()->Path() + "'");
        return;
    }
    Register();
    AudioRunner& runner = AudioRunner::Of(*world());
    if (_playing) runner.EndEntry(*world(), _logEntry);
    _playing = true;
    _time = 0;
    _logEntry = runner.BeginEntry(*world(), *this, *c);
}

void AudioSource::Stop() {
    if (!_playing) return;
    Finish();
}

void AudioSource::Finish() {
    _playing = false;
    _time = 0;
    if (World* w = world()) AudioRunner::Of(*w).EndEntry(*w, _logEntry);
    _logEntry = -1;
}

bool AudioSource::isPlaying() const {
    return _playing;
}

float AudioSource::time() const {
    return static_cast<float>(_time);
}

void AudioSource::Advance(double dt) {
    if (!_playing) return;
    const AudioClip* c = clip.get();
    if (!c) {  // the clip was destroyed under the source
        Finish();
        return;
    }
    _time += dt;
    const double length = c->length;
    if (_time + TIME_EPSILON < length) return;
    if (loop && length > 0) {
        _time = std::fmod(_time, length);
        if (_time + TIME_EPSILON >= length) _time = 0;
    } else {
        Finish();
    }
}

}  // namespace engine

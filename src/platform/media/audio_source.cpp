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

bool AudioSource::CanPlay(const char* moment) {
    // Asked before its own wake-up (from a neighbour's Awake), an enabled source
    // on an active node can play already.
    if (!enabled() || !node()->activeInHierarchy() || node()->IsTemplate()) {
        world()->Log(LogLevel::Warning, std::string("AudioSource.") + moment +
                                            ": cannot play a disabled audio source on '" +
                                            node()->Path() + "'");
        return false;
    }
    Register();
    return true;
}

void AudioSource::Play() {
    AudioClip* c = clip.get();
    if (!c || !CanPlay("Play")) return;
    AudioRunner& runner = AudioRunner::Of(*world());
    const int64_t now = AudioRunner::ClockSample(*world());
    if (_playing) runner.EndEntry(*world(), _logEntry);
    runner.mixer().Stop(_voice, now);
    _playing = true;
    _time = 0;
    _playFrame = world()->time().frameCount;
    _logEntry = runner.BeginEntry(*world(), *this, *c, volume, false);
    _voice = runner.mixer().Start(*c, volume, loop, now);
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
    if (!c || !CanPlay("PlayOneShot")) return;
    AudioRunner& runner = AudioRunner::Of(*world());
    const float v = volume * volumeScale;
    const int entry = runner.BeginEntry(*world(), *this, *c, v, true);
    _oneShots.push_back(
        {runner.mixer().Start(*c, v, false, AudioRunner::ClockSample(*world())), entry});
}

void AudioSource::Stop() {
    if (World* w = world(); w && !_oneShots.empty()) {
        AudioRunner& runner = AudioRunner::Of(*w);
        for (const OneShot& o : _oneShots) {
            runner.mixer().Stop(o.voice, AudioRunner::ClockSample(*w));
            runner.EndEntry(*w, o.logEntry);
        }
        _oneShots.clear();
    }
    if (!_playing) return;
    if (World* w = world()) AudioRunner::Of(*w).mixer().Stop(_voice, AudioRunner::ClockSample(*w));
    Finish();
}

// The clock's end. The voice plays its last samples out by itself: the clock
// runs out in the frame whose block holds them.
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
    AudioRunner& runner = AudioRunner::Of(*world());
    // A one-shot ends in the frame whose block holds its last sample.
    const int64_t blockEnd = AudioRunner::ClockSample(*world());
    std::erase_if(_oneShots, [&](const OneShot& o) {
        if (runner.mixer().PlaysPast(o.voice, blockEnd)) return false;
        runner.EndEntry(*world(), o.logEntry);
        return true;
    });
    if (!_playing) return;
    runner.mixer().SetVolume(_voice, volume);
    const AudioClip* c = clip.get();
    if (!c) {  // the clip was destroyed under the source
        Finish();
        return;
    }
    // Played during this frame: its first samples are in the next frame's
    // block, and its clock starts with them.
    if (_playFrame == world()->time().frameCount) return;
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

#pragma once
// AudioSource: plays an AudioClip (a WAV file's length and samples); no sound
// device is needed: playback is a clock that runs out at the clip's end.
#include "platform/core/engine.h"

namespace engine {

class AudioClip;

class AudioSource : public Behaviour {
    VZ_BEHAVIOUR(AudioSource)
public:
    Ref<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;
    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;
    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

#pragma once
// AudioSource: plays an AudioClip (a WAV file's length and samples); no sound
// device is needed: playback is a clock that runs out at the clip's end.
//  - Play() starts the clip from 0, also when it is already playing; without a
//    clip it does nothing. A source that is disabled or on an inactive node
//    cannot play: Play logs a warning and does nothing;
//  - isPlaying() is true from Play until the clip's length has passed (scaled
//    time, advanced once a frame in the animation phase) or until Stop; a looping
//    source plays until Stop;
//  - disabling the source or its node stops it;
//  - every play is written to the World's audio log (audio_runner.h), so that a
//    program can lay the sound track under a recorded run.
#include "platform/core/engine.h"

namespace engine {

class AudioClip;

class AudioSource : public Behaviour {
    VZ_BEHAVIOUR(AudioSource)
  public:
    Ref<AudioClip> clip;
    bool loop = false;
    // Plays whenever the source is enabled, the first time included.
    bool playOnAwake = false;
    float volume = 1;
    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip; 0 when not playing.
    float time() const;
    void Describe(FieldVisitor& v) override;

    // One clock step of `dt` seconds (the frame's animation phase calls it).
    void Advance(double dt);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool _playing = false;
    bool _registered = false;
    double _time = 0;
    int _logEntry = -1;  // this play's line in the audio log
    void Register();
    void Finish();
};

}  // namespace engine

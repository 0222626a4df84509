#pragma once
// AudioSource: plays an AudioClip into the World's mixer (audio_mixer.h); no
// sound device is needed: besides its samples, playback is a clock that runs
// out at the clip's end.
//  - Play() starts the clip from 0, also when it is already playing; without a
//    clip it does nothing. A source that is disabled or on an inactive node
//    cannot play: Play logs a warning and does nothing;
//  - PlayOneShot(clip, volumeScale) plays a clip once at volume × volumeScale
//    beside whatever the source plays; any number can overlap, and isPlaying()
//    does not count them. Stop() and disabling end them too;
//  - `volume` is read every frame, so a change is heard from the next frame;
//  - isPlaying() is true from Play until the clip's length has passed (scaled
//    time, advanced once a frame in the animation phase, from the frame after a
//    Play made during a frame: its samples start with that frame's block) or
//    until Stop; a looping source plays until Stop;
//  - the sound starts, and a Stop silences it, at the real-time clock's
//    sample of the moment (the mixer's stream runs on that clock): a sound
//    played in frame k is heard from k / 30 s, the time its log entry gives;
//  - disabling the source or its node stops it;
//  - every play is written to the World's audio log (audio_runner.h), so that a
//    program can lay the sound track under a recorded run.
#include "platform/core/engine.h"
#include "platform/media/fwd.h"

namespace engine {

class AudioSource : public Behaviour {
    VZ_BEHAVIOUR(AudioSource)
  public:
    Ref<AudioClip> clip;
    bool loop = false;
    // Plays whenever the source is enabled, the first time included.
    bool playOnAwake = false;
    float volume = 1;
    void Play();
    void PlayOneShot(AudioClip* clip, float volumeScale = 1);
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip; 0 when not playing.
    float time() const;
    void Describe(FieldVisitor& v) override;

    // One clock step of `dt` seconds (the frame's animation phase calls it).
    void Advance(double dt);
    // Playing, or one-shots still sounding: Advance has work to do.
    bool isBusy() const { return _playing || !_oneShots.empty(); }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool _playing = false;
    bool _registered = false;
    double _time = 0;
    uint64_t _playFrame = 0;  // the frame of the last Play
    int _logEntry = -1;       // this play's line in the audio log
    int _voice = 0;           // this play's voice in the mixer
    struct OneShot {
        int voice;
        int logEntry;
    };
    std::vector<OneShot> _oneShots;
    void Register();
    bool CanPlay(const char* moment);
    void Finish();
};

}  // namespace engine

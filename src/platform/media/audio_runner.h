#pragma once
// The audio of one World: the sources that can play, whose clocks one system
// runs in the animation phase after the animators and the particles, the mixer
// that a second system fills with the frame's sound at the end of the frame,
// and the audio log of what played when. Installed by the program that makes
// the World (see services/standard_services.h); owned by the World.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registration.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/fwd.h"

namespace engine {

// One play of a clip. Times are on the real-time clock (the clock of a recorded
// run's frames) at the frame of the Play and of the end; an entry that is still
// playing has `stopped` false.
struct AudioLogEntry {
    std::string clip;  // the clip's name
    Ref<AudioClip> clipRef;
    std::string source;  // path of the source's node
    float volume = 1;
    bool loop = false;
    bool oneShot = false;  // PlayOneShot
    uint64_t startFrame = 0;
    double startTime = 0;
    bool stopped = false;
    uint64_t stopFrame = 0;
    double stopTime = 0;
};

class AudioRunner {
  public:
    static constexpr int ORDER = 300;
    // Makes the World's runner and registers its system; returns the one there
    // is when called again.
    static AudioRunner& Install(World& world);
    // The World's runner; an EngineError when none is installed.
    static AudioRunner& Of(World& world);

    explicit AudioRunner(World& world);
    void Add(AudioSource* source);
    // Advances the clock of every playing source, in the order they joined.
    void Step(World& world);
    // Mixes the sound of the frame: the samples from the end of the last
    // frame's block to the frame's time on the real-time clock, so that every
    // frame of a run at 30 frames per second gets 1,600. The stream runs on
    // that clock: a sound played in frame k (at k / 30 s, as the log says)
    // starts at sample k * 1,600, the first of frame k + 1's block, and is
    // heard at k / 30 s into the sound track.
    void Mix(World& world);
    // The stream position of the World's real-time clock now: where a voice
    // started or stopped at this moment begins or ends.
    static int64_t ClockSample(World& world);
    AudioMixer& mixer() { return _mixer; }
    const std::vector<AudioLogEntry>& log() const { return _log; }
    // For the sources: open and close log entries.
    int BeginEntry(World& world, const AudioSource& source, AudioClip& clip, float volume,
                   bool oneShot);
    void EndEntry(World& world, int entry);

  private:
    std::vector<Ref<AudioSource>> _sources;
    std::vector<AudioLogEntry> _log;
    AudioMixer _mixer;
    Registration _system;
    Registration _mix;
};

}  // namespace engine

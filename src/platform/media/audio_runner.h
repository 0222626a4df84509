#pragma once
// The audio phase of one World: the audio sources that can play, the
// AfterUpdate frame hook that runs their clocks, and the audio log of what
// played when. Made on first use and kept alive by the hook.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class AudioClip;
class AudioSource;

// One play of a clip. Times are on the real-time clock (the clock of a recorded
// run's frames) at the frame of the Play and of the end; an entry that is still
// playing has `stopped` false.
struct AudioLogEntry {
    std::string clip;  // the clip's name
    Ref<AudioClip> clipRef;
    std::string source;  // path of the source's node
    float volume = 1;
    bool loop = false;
    uint64_t startFrame = 0;
    double startTime = 0;
    bool stopped = false;
    uint64_t stopFrame = 0;
    double stopTime = 0;
};

class AudioRunner {
  public:
    static AudioRunner& Of(World& world);
    void Add(AudioSource* source);
    // Advances the clock of every playing source, in the order they joined.
    void Step(World& world);
    const std::vector<AudioLogEntry>& log() const { return _log; }
    // For the sources: open and close log entries.
    int BeginEntry(World& world, const AudioSource& source, AudioClip& clip);
    void EndEntry(World& world, int entry);

  private:
    std::vector<Ref<AudioSource>> _sources;
    std::vector<AudioLogEntry> _log;
};

}  // namespace engine

#pragma once
// AudioMixer: the sound of one World as a 48 kHz stereo float stream. Voices
// (a clip's samples at a volume, once or looping) are mixed block by block:
// the World's audio runner mixes exactly the samples of each frame, so the
// same run always gives the same stream, and a program lays each frame's
// block under that frame's picture.
//
// A voice begins at the stream position it is started at (a sample frame
// number; one already mixed means the next block's first sample) and a stop
// takes effect at the position given the same way, so a program that starts
// and stops voices at its clock's sample hears them when its log says. Clips
// at another rate or with other than two channels are converted once per clip
// (mono plays on both sides at full volume). Each block goes through a peak
// limiter (peak_limiter.h): voices that meet never add up past -1 dBFS.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "platform/media/fwd.h"
#include "platform/media/peak_limiter.h"

namespace engine {

class AudioMixer {
  public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;

    // Returns the voice's id (> 0). `at`: the stream position of its first sample.
    int Start(const AudioClip& clip, float volume, bool loop, int64_t at = 0);
    // Silent from stream position `at` on (at once when that has been mixed).
    void Stop(int voice, int64_t at = 0);
    void SetVolume(int voice, float volume);
    // True until a voice that does not loop has played its last sample.
    bool IsPlaying(int voice) const;
    // Whether the voice has samples at or after stream position `at`: false
    // once its last sample (or its stop) lies before `at`.
    bool PlaysPast(int voice, int64_t at) const;

    // Mixes the next `frames` sample frames; block() holds them.
    void Mix(int64_t frames);
    // The last block: interleaved left/right.
    const std::vector<float>& block() const { return _block; }
    // Sample frames mixed since the start: the stream position of the next block.
    int64_t position() const { return _position; }

  private:
    using Samples = std::shared_ptr<const std::vector<float>>;
    struct Voice {
        int id = 0;
        Samples samples;  // interleaved stereo at SAMPLE_RATE
        size_t frame = 0;
        float volume = 1;
        bool loop = false;
        int64_t start = 0;                                   // stream position
        int64_t stop = std::numeric_limits<int64_t>::max();  // stream position
    };
    Samples Converted(const AudioClip& clip);
    Voice* Find(int voice);

    std::vector<Voice> _voices;
    std::map<uint32_t, Samples> _converted;  // by clip generation (unique in the process)
    std::vector<float> _block;
    PeakLimiter _limiter{SAMPLE_RATE};
    int64_t _position = 0;
    int _nextId = 1;
};

}  // namespace engine

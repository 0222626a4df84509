#pragma once
// AudioMixer: the sound of one World as a 48 kHz stereo float stream. Voices
// (a clip's samples at a volume, once or looping) are mixed block by block:
// the World's audio runner mixes exactly the samples of each frame, so the
// same run always gives the same stream, and a program lays each frame's
// block under that frame's picture.
//
// A voice started before a block is mixed begins at that block's first
// sample. Clips at another rate or with other than two channels are converted
// once per clip (mono plays on both sides at full volume).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;

class AudioMixer {
  public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;

    // Returns the voice's id (> 0).
    int Start(const AudioClip& clip, float volume, bool loop);
    void Stop(int voice);
    void SetVolume(int voice, float volume);
    // True until a voice that does not loop has played its last sample.
    bool IsPlaying(int voice) const;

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
    };
    Samples Converted(const AudioClip& clip);
    Voice* Find(int voice);

    std::vector<Voice> _voices;
    std::map<uint32_t, Samples> _converted;  // by clip generation (unique in the process)
    std::vector<float> _block;
    int64_t _position = 0;
    int _nextId = 1;
};

}  // namespace engine

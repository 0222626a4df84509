#pragma once
// Sound files in formats other than WAV (Ogg Vorbis, MP3, FLAC, ... whatever
// FFmpeg's libavcodec reads) and the conversion of samples to another rate and
// to stereo (libswresample). The FFmpeg back end (ffmpeg/) does the work.
#include <span>
#include <string>
#include <vector>

namespace engine {

struct DecodedSound {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;  // interleaved, frame by frame
};

// The first sound stream of the file, at its own rate and channel count.
// Throws MediaError naming the file and the reason.
DecodedSound DecodeSoundFile(const std::string& path);

// Interleaved samples of `channels` at `rate` as interleaved stereo at
// `outRate`. Mono goes to both sides unchanged, stereo stays as it is, more
// channels are mixed down. Same rate and at most two channels: an exact copy.
std::vector<float> ToStereo(std::span<const float> interleaved, int channels, int rate,
                            int outRate);

}  // namespace engine

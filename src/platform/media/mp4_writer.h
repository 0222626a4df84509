#pragma once
// Writing an MP4 file: H.264 video (libx264) and, unless muted, an AAC sound
// track of 48 kHz stereo. The caller gives the pictures one by one and, for
// each, the sound that plays while it is shown, so the two stay in step.
// The FFmpeg back end (ffmpeg/) does the work.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/render/image.h"
#include "platform/render/planar_image.h"

namespace engine {

struct Mp4Options {
    int width = 0, height = 0;  // even, the size of every picture
    int frameRate = 30;
    bool sound = true;  // false: no sound track
    // With `sound`: a track that stayed silent to its last sample (nothing was
    // played) is left out; Close rewrites the file without it.
    bool dropSilentSound = false;
    // x264's speed preset ("ultrafast" ... "veryslow") and quality (0 lossless
    // ... 51; 23 is x264's own default). On the slope at 720x1280, "veryfast"
    // costs 40 % of x264's own default ("medium") per frame for a file 6 %
    // larger; "superfast" saves another 30 % but makes it 1.8 times larger.
    std::string preset = "veryfast";
    int crf = 23;
    // 0: x264's choice; N: a key frame every N frames exactly.
    int keyFrameInterval = 0;
    // The index at the front of the file (rewritten when it is closed), so a
    // player can start before it has all of it.
    bool fastStart = false;
    // The pictures come as NV12 planes (WritePlanes), in the encoder's own
    // layout: nothing is converted. False: RGBA pictures (WriteFrame).
    bool nv12Input = false;
};

class Mp4Writer {
  public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;

    virtual ~Mp4Writer() = default;
    // Makes the file (and its folder); throws MediaError naming the file and
    // the reason when it cannot.
    static std::unique_ptr<Mp4Writer> Create(const std::string& path, const Mp4Options& options);

    // The next picture, of the size given at creation, rows in any order (a
    // read-back's bottom-up rows as they lie); read before the call returns.
    // Throws MediaError.
    virtual void WriteFrame(const ImageView& picture) = 0;
    // The next picture as NV12 planes (BT.601, limited range), of the size
    // given at creation; only for a writer made with nv12Input. Read before
    // the call returns. Throws MediaError.
    virtual void WritePlanes(const Nv12View& picture) = 0;
    // More sound: interleaved left/right samples at SAMPLE_RATE. Ignored
    // without a sound track. Throws MediaError.
    virtual void WriteSound(std::span<const float> stereo) = 0;
    // Flushes the encoders and finishes the file. Throws MediaError.
    virtual void Close() = 0;
    virtual int64_t framesWritten() const = 0;
    // Time spent converting and encoding so far, by the clock of the thread
    // that does it (readable from any thread).
    virtual double encodeSeconds() const = 0;
};

}  // namespace engine

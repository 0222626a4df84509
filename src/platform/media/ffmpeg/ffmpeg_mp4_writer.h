#pragma once
// Mp4Writer on libavformat and libavcodec: libx264 for the pictures (after
// libswscale's RGBA to YUV 4:2:0, straight from the caller's rows in either
// order, into one reused frame; NV12 planes are copied as they are), FFmpeg's
// own AAC encoder for the sound.
// Works on the caller's thread; PipelinedMp4Writer moves it off the frame loop.
// The converter reads up to PipelinedMp4Writer::PADDING bytes past the last
// row in memory: that writer's copies have them.
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "platform/media/mp4_writer.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace engine::ffmpeg {

class FfmpegMp4Writer : public Mp4Writer {
  public:
    // Throws MediaError.
    FfmpegMp4Writer(std::string path, const Mp4Options& options);
    ~FfmpegMp4Writer() override;
    FfmpegMp4Writer(const FfmpegMp4Writer&) = delete;
    FfmpegMp4Writer& operator=(const FfmpegMp4Writer&) = delete;

    void WriteFrame(const ImageView& picture) override;
    void WritePlanes(const Nv12View& picture) override;
    void WriteSound(std::span<const float> stereo) override;
    void Close() override;
    int64_t framesWritten() const override { return _frames; }
    double encodeSeconds() const override { return _encodeSeconds.load(); }

  private:
    void OpenVideo();
    void OpenSound();
    // Sends `frame` (null: the end) and writes every packet that comes out.
    void Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    void EncodeSound(int samples);
    // The picture frame, writable, after the size check; then the encoder's.
    void PreparePicture(int width, int height);
    void EncodePicture();
    void Release();
    // Rewrites the closed file with its pictures only (stream copies).
    void DropSound();
    // Adds the time since `start` to encodeSeconds.
    void AddTime(std::chrono::steady_clock::time_point start);
    [[noreturn]] void Fail(const std::string& reason) const;

    std::string _path;
    Mp4Options _options;
    AVFormatContext* _format = nullptr;
    AVCodecContext* _video = nullptr;
    AVCodecContext* _audio = nullptr;
    AVStream* _videoStream = nullptr;
    AVStream* _audioStream = nullptr;
    AVFrame* _picture = nullptr;  // converted, for the encoder
    AVFrame* _sound = nullptr;
    AVPacket* _packet = nullptr;
    SwsContext* _sws = nullptr;
    std::vector<float> _pending;  // interleaved sound not yet a whole encoder frame
    int64_t _frames = 0;
    std::atomic<double> _encodeSeconds = 0;
    int64_t _samples = 0;
    bool _heard = false;  // a sample other than 0 was written
    bool _headerWritten = false;
    bool _closed = false;
};

}  // namespace engine::ffmpeg

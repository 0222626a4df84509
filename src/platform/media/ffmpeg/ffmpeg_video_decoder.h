#pragma once
// VideoDecoder on libavformat and libavcodec, pictures converted to RGBA by
// libswscale; planes copied out as decoded (resampled by libswscale only when
// the frame is not 4:2:0).
#include <string>

#include "platform/media/ffmpeg/frame_conversion.h"
#include "platform/media/video_decoder.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace engine::ffmpeg {

// avformat_find_stream_info and avcodec_open2 with the decoders' "max_pixels"
// at the picture limits (every reader of frames, the camera's too, opens
// through these): a frame past them is refused before its buffer is
// allocated, from the first probe on. FFmpeg's return codes.
int ProbeWithinLimits(AVFormatContext* format);
int OpenWithinLimits(AVCodecContext* codec, const AVCodec* decoder);

class FfmpegVideoDecoder : public VideoDecoder {
  public:
    // Throws MediaError (see VideoDecoder::Open).
    explicit FfmpegVideoDecoder(std::string path);
    ~FfmpegVideoDecoder() override;
    FfmpegVideoDecoder(const FfmpegVideoDecoder&) = delete;
    FfmpegVideoDecoder& operator=(const FfmpegVideoDecoder&) = delete;

    const VideoInfo& info() const override { return _info; }
    bool Next(Image* picture, int64_t& number) override;
    bool NextPlanes(PlanarImage* picture, int64_t& number) override;
    void Seek(int64_t number) override;
    int64_t framesDecoded() const override { return _decoded; }

  private:
    void OpenStream();
    // The next decoded frame into _frame; false at the end of the stream.
    bool Decode();
    // Reads packets up to the first of the video stream and sends it to the
    // decoder; false at the end of the file.
    bool Feed();
    int64_t NumberOf(int64_t pts) const;
    int64_t PtsOf(int64_t number) const;
    // The next frame to give (the decoder's or the one held), or nullptr at
    // the end; the caller copies it out, then unreferences it.
    AVFrame* Step(int64_t& number);
    void Release();
    [[noreturn]] void Fail(const std::string& reason) const;
    // "the video breaks after frame 41 (reason)", or "before its first frame".
    std::string Broken(int code) const;

    std::string _path;
    VideoInfo _info;
    AVFormatContext* _format = nullptr;
    AVCodecContext* _codec = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _frame = nullptr;
    AVFrame* _held = nullptr;     // the last frame dropped while seeking
    FrameConversion _conversion;  // of the frames given, to RGBA or to planes
    int _stream = -1;
    int _timeBaseNum = 1, _timeBaseDen = 1;  // of the stream
    int _rateNum = 0, _rateDen = 1;          // frames per second
    int64_t _startPts = 0;
    int64_t _dropBefore = 0;  // frames numbered lower are dropped (after a seek)
    int64_t _counted = 0;     // frames decoded since the last seek, for frames without a time stamp
    bool _draining = false;   // the file is read to its end; the decoder gives its last frames
    bool _holding = false;
    int64_t _decoded = 0;
    int _readError = 0;  // of the file, reported once the decoder has given its frames
};

}  // namespace engine::ffmpeg

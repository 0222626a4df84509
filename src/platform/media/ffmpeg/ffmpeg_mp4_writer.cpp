/*
 * Writes pictures and stereo sound into one MP4 file. The constructor opens the container, adds
 * the video and then the optional sound stream, and writes the header, so the file is ready for
 * samples once it returns. Pictures go through one reused frame, sound through a queue that is cut
 * into encoder-sized frames, and both end in Encode, which moves finished packets to the muxer.
 * Close empties both encoders before the trailer, and may then rewrite the file without a silent
 * track. FFmpeg's error codes leave as MediaError through Fail.
 */
#include "platform/media/ffmpeg/ffmpeg_mp4_writer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/media/ffmpeg/ffmpeg_support.h"
#include "platform/media/media_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace engine::ffmpeg {

namespace {
// Bits per second for both channels together, about 20 kB of file for each second of sound.
constexpr int SOUND_BIT_RATE = 160000;
// x264's presets, fastest first. Checked here: x264 itself reports an unknown
// one on stderr, past our log.
constexpr std::array<const char*, 10> PRESETS = {"ultrafast", "superfast", "veryfast", "faster",
                                                 "fast",      "medium",    "slow",     "slower",
                                                 "veryslow",  "placebo"};
}  // namespace

FfmpegMp4Writer::FfmpegMp4Writer(std::string path, const Mp4Options& options)
    : _path(std::move(path)), _options(options) {
    QuietLogging();
    // 4:2:0 pictures store colour at half the width and height, so both sides must divide by two:
    // 1280x720 has 640x360 colour samples, while 1281x720 is refused.
    if (_options.width <= 0 || _options.height <= 0 || _options.width % 2 || _options.height % 2)
        Fail("the picture size " + std::to_string(_options.width) + "x" +
             std::to_string(_options.height) + " is not even and positive");
    // The rate becomes the denominator of the video's time base, so zero must not get that far.
    if (_options.frameRate <= 0)
        Fail("the frame rate " + std::to_string(_options.frameRate) + " is not positive");
    // The destructor does not run for an object whose constructor throws, so the handler frees
    // whatever was opened up to then.
    try {
        namespace fs = std::filesystem;
        const fs::path file(_path);
        std::error_code ec;
        // A bare file name has no parent path; the call is skipped and `ec` stays clear.
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        if (ec) Fail("cannot make its folder (" + ec.message() + ")");
        int r = avformat_alloc_output_context2(&_format, nullptr, "mp4", _path.c_str());
        if (r < 0) Fail("cannot make an MP4 file (" + ErrorText(r) + ")");
        _packet = av_packet_alloc();
        if (!_packet) Fail("out of memory");
        // The streams must exist before avformat_write_header, which writes for exactly the
        // streams it finds. Video comes first and so gets index 0.
        OpenVideo();
        if (_options.sound) OpenSound();
        r = avio_open(&_format->pb, _path.c_str(), AVIO_FLAG_WRITE);
        if (r < 0) Fail("cannot write the file (" + ErrorText(r) + ")");
        AVDictionary* muxing = nullptr;
        // Makes the muxer move the index in front of the media data when the trailer is written,
        // so that playback can start before the whole file has been loaded.
        if (_options.fastStart) av_dict_set(&muxing, "movflags", "+faststart", 0);
        r = avformat_write_header(_format, &muxing);
        // The muxer leaves options it did not use in the dictionary, so it is freed on success and
        // failure alike, before the check that can throw.
        av_dict_free(&muxing);
        if (r < 0) Fail("cannot write the file's header (" + ErrorText(r) + ")");
        // From here on the file needs a trailer, and the destructor calls Close if the owner did
        // not.
        _headerWritten = true;
    } catch (...) {
        Release();
        throw;
    }
}

// Close can throw, and an exception must not leave a destructor. A Close that failed earlier is
// not tried again, because it sets `_closed` first.
FfmpegMp4Writer::~FfmpegMp4Writer() {
    if (!_closed && _headerWritten) {
        try {
            Close();
        } catch (const MediaError&) {
            // Nobody is left to hear it; the file is as complete as it got.
        }
    }
    Release();
}

void FfmpegMp4Writer::Fail(const std::string& reason) const {
    throw MediaError(_path, reason);
}

// Works on a half-built object and may run twice: FFmpeg's free functions accept null and most
// clear the pointer they are given. sws_freeContext takes its pointer by value, so `_sws` is
// cleared by hand. The two streams belong to `_format` and go with it; its `pb` has to be closed
// first, since avformat_free_context does not do that.
void FfmpegMp4Writer::Release() {
    sws_freeContext(_sws);
    _sws = nullptr;
    av_frame_free(&_picture);
    av_frame_free(&_sound);
    av_packet_free(&_packet);
    avcodec_free_context(&_video);
    avcodec_free_context(&_audio);
    if (_format) {
        if (_format->pb) avio_closep(&_format->pb);
        avformat_free_context(_format);
        _format = nullptr;
    }
}

void FfmpegMp4Writer::OpenVideo() {
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) Fail("this FFmpeg has no H.264 encoder (libx264)");
    _video = avcodec_alloc_context3(encoder);
    if (!_video) Fail("out of memory");
    _video->width = _options.width;
    _video->height = _options.height;
    // One tick is one frame, so a picture's pts is simply its number: at 30 frames a second, pts
    // 45 is shown at 1.5 s.
    _video->time_base = AVRational{1, _options.frameRate};
    _video->framerate = AVRational{_options.frameRate, 1};
    // NV12 is x264's own layout: planes given so go in as they are.
    const AVPixelFormat format = _options.nv12Input ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    _video->pix_fmt = format;
    // Zero or less leaves the spacing of key frames to the encoder.
    if (_options.keyFrameInterval > 0) {
        // Exactly every N frames: no extra key frames at scene cuts.
        _video->gop_size = _options.keyFrameInterval;
        _video->keyint_min = _options.keyFrameInterval;
        av_opt_set(_video->priv_data, "x264-params", "scenecut=0", 0);
    }
    if (std::find(PRESETS.begin(), PRESETS.end(), _options.preset) == PRESETS.end()) {
        std::string known;
        for (const char* p : PRESETS) known += known.empty() ? p : std::string(", ") + p;
        Fail("x264 has no preset '" + _options.preset + "' (" + known + ")");
    }
    // The encoder's private options are read by avcodec_open2, so they have to be set before it.
    av_opt_set(_video->priv_data, "preset", _options.preset.c_str(), 0);
    // Constant quality instead of a bit rate: a lower value gives a better picture and a larger
    // file.
    av_opt_set_double(_video->priv_data, "crf", _options.crf, 0);
    // MP4 keeps the codec's parameter sets once in the header instead of in the packets. The flag
    // makes the encoder put them in its extradata when it opens, and
    // avcodec_parameters_from_context below copies them to the stream.
    if (_format->oformat->flags & AVFMT_GLOBALHEADER) _video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(_video, encoder, nullptr);
    if (r < 0) Fail("the H.264 encoder refuses its settings (" + ErrorText(r) + ")");
    _videoStream = avformat_new_stream(_format, nullptr);
    if (!_videoStream) Fail("out of memory");
    // Only a wish: the muxer may choose another time base when it writes the header, which is why
    // Encode rescales every packet.
    _videoStream->time_base = _video->time_base;
    _videoStream->avg_frame_rate = _video->framerate;
    r = avcodec_parameters_from_context(_videoStream->codecpar, _video);
    if (r < 0) Fail("cannot describe the video stream (" + ErrorText(r) + ")");

    _picture = av_frame_alloc();
    if (!_picture) Fail("out of memory");
    // av_frame_get_buffer sizes the planes from the format, width and height, so these are set
    // first.
    _picture->format = format;
    _picture->width = _options.width;
    _picture->height = _options.height;
    r = av_frame_get_buffer(_picture, 0);
    if (r < 0) Fail("out of memory");
    // Source and target have the same size, so only the pixel format changes. The converter is
    // made for NV12 input too: WriteFrame still works then and turns RGBA into NV12.
    _sws = sws_getContext(_options.width, _options.height, AV_PIX_FMT_RGBA, _options.width,
                          _options.height, format, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!_sws) Fail("cannot convert RGBA pictures to YUV 4:2:0");
}

void FfmpegMp4Writer::OpenSound() {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder) Fail("this FFmpeg has no AAC encoder");
    _audio = avcodec_alloc_context3(encoder);
    if (!_audio) Fail("out of memory");
    // Planar floats, one plane for each channel; EncodeSound splits the interleaved input
    // accordingly.
    _audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    _audio->sample_rate = SAMPLE_RATE;
    av_channel_layout_default(&_audio->ch_layout, CHANNELS);
    _audio->bit_rate = SOUND_BIT_RATE;
    // One tick is one sample, so a sound frame's pts is the number of samples before it.
    _audio->time_base = AVRational{1, SAMPLE_RATE};
    if (_format->oformat->flags & AVFMT_GLOBALHEADER) _audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(_audio, encoder, nullptr);
    if (r < 0) Fail("the AAC encoder refuses its settings (" + ErrorText(r) + ")");
    _audioStream = avformat_new_stream(_format, nullptr);
    if (!_audioStream) Fail("out of memory");
    _audioStream->time_base = _audio->time_base;
    r = avcodec_parameters_from_context(_audioStream->codecpar, _audio);
    if (r < 0) Fail("cannot describe the sound stream (" + ErrorText(r) + ")");

    _sound = av_frame_alloc();
    if (!_sound) Fail("out of memory");
    _sound->format = AV_SAMPLE_FMT_FLTP;
    // The frame size is known only once the encoder is open. It is also the most samples that
    // EncodeSound can put into this buffer.
    _sound->nb_samples = _audio->frame_size;
    _sound->sample_rate = SAMPLE_RATE;
    r = av_channel_layout_copy(&_sound->ch_layout, &_audio->ch_layout);
    if (r >= 0) r = av_frame_get_buffer(_sound, 0);
    if (r < 0) Fail("out of memory (" + ErrorText(r) + ")");
}

// One frame in does not mean one packet out: the encoder may hold pictures back for reordering and
// give several later. The loop takes all that are ready, until EAGAIN (it wants more input) or,
// after a null frame, EOF (it is empty).
void FfmpegMp4Writer::Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) Fail("encoding failed (" + ErrorText(r) + ")");
    while ((r = avcodec_receive_packet(codec, _packet)) == 0) {
        // From the encoder's ticks to the stream's: picture 2 at 30 frames a second becomes 1024
        // in a stream that counts in 1/15360 s.
        av_packet_rescale_ts(_packet, codec->time_base, stream->time_base);
        _packet->stream_index = stream->index;
        // Takes over the packet's data and leaves `_packet` blank for the next round, so no unref
        // is needed. It also orders the packets of both streams by decode time.
        r = av_interleaved_write_frame(_format, _packet);
        if (r < 0) Fail("cannot write (" + ErrorText(r) + ")");
    }
    if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) Fail("encoding failed (" + ErrorText(r) + ")");
}

void FfmpegMp4Writer::PreparePicture(int width, int height) {
    if (_closed) Fail("the file is closed");
    // The converter and the frame's planes are fixed to the size in the options, so another size
    // cannot be taken midway.
    if (width != _options.width || height != _options.height)
        Fail("a picture of " + std::to_string(width) + "x" + std::to_string(height) +
             " does not fit the video's " + std::to_string(_options.width) + "x" +
             std::to_string(_options.height));
    // The encoder may still hold the frame it was given last.
    const int r = av_frame_make_writable(_picture);
    if (r < 0) Fail("out of memory (" + ErrorText(r) + ")");
}

void FfmpegMp4Writer::EncodePicture() {
    // Counts from 0, and counts pictures handed to the encoder, which may not have written them to
    // the file yet.
    _picture->pts = _frames++;
    Encode(_video, _videoStream, _picture);
}

void FfmpegMp4Writer::WriteFrame(const ImageView& picture) {
    const auto start = std::chrono::steady_clock::now();
    PreparePicture(picture.width, picture.height);
    // Row 0 is the top, wherever it lies: a negative stride reads bottom-up rows.
    const uint8_t* const source[4] = {picture.top, nullptr, nullptr, nullptr};
    const int stride[4] = {int(picture.stride), 0, 0, 0};
    sws_scale(_sws, source, stride, 0, picture.height, _picture->data, _picture->linesize);
    EncodePicture();
    AddTime(start);
}

void FfmpegMp4Writer::WritePlanes(const Nv12View& picture) {
    // Without `nv12Input` the frame has separate planes for the two colour channels, and
    // interleaved rows would not fit them.
    if (!_options.nv12Input) Fail("the video takes RGBA pictures, not NV12 planes");
    const auto start = std::chrono::steady_clock::now();
    PreparePicture(picture.width, picture.height);
    const size_t lumaRow = size_t(picture.width);
    // NV12 interleaves the two colour channels, so a row holds two bytes for each colour sample:
    // 640 pairs, 1280 bytes, for a width of 1280.
    const size_t chromaRow = size_t(PlanarImage::ChromaSize(picture.width)) * 2;
    // Copied row by row because the frame's rows may be padded for alignment and the caller's
    // stride can differ. The signed offsets allow a negative stride.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(_picture->data[0] + ptrdiff_t(y) * _picture->linesize[0],
                    picture.luma + ptrdiff_t(y) * picture.lumaStride, lumaRow);
    for (int y = 0; y < PlanarImage::ChromaSize(picture.height); ++y)
        std::memcpy(_picture->data[1] + ptrdiff_t(y) * _picture->linesize[1],
                    picture.chroma + ptrdiff_t(y) * picture.chromaStride, chromaRow);
    EncodePicture();
    AddTime(start);
}

void FfmpegMp4Writer::AddTime(std::chrono::steady_clock::time_point start) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // A separate load and store, correct as long as one thread at a time does the writing; the
    // atomic is there so that another thread can read the total meanwhile.
    _encodeSeconds.store(_encodeSeconds.load() + took.count());
}

// Takes `samples` left and right pairs from the front of `_pending` and encodes them. The caller
// makes sure that so many are queued and that they fit the encoder's frame size.
void FfmpegMp4Writer::EncodeSound(int samples) {
    const int r = av_frame_make_writable(_sound);
    if (r < 0) Fail("out of memory (" + ErrorText(r) + ")");
    auto* left = reinterpret_cast<float*>(_sound->data[0]);
    auto* right = reinterpret_cast<float*>(_sound->data[1]);
    for (int i = 0; i < samples; ++i) {
        left[i] = _pending[size_t(i) * 2];
        right[i] = _pending[size_t(i) * 2 + 1];
    }
    _sound->nb_samples = samples;
    // With frames of 1024 samples the pts run 0, 1024, 2048.
    _sound->pts = _samples;
    _samples += samples;
    _pending.erase(_pending.begin(), _pending.begin() + ptrdiff_t(samples) * 2);
    Encode(_audio, _audioStream, _sound);
}

void FfmpegMp4Writer::WriteSound(std::span<const float> stereo) {
    if (_closed) Fail("the file is closed");
    // Without a sound track the samples are dropped silently, so callers need not ask first.
    if (!_audio) return;
    const auto start = std::chrono::steady_clock::now();
    // One sample other than 0 settles it for the whole file, and later blocks are not searched.
    // Close uses the answer to decide on dropping the track.
    if (!_heard) _heard = std::any_of(stereo.begin(), stereo.end(), [](float v) { return v != 0; });
    _pending.insert(_pending.end(), stereo.begin(), stereo.end());
    // Counted per channel, so a whole frame takes twice as many floats: with 1024, a queue of 5000
    // floats gives two frames and keeps 904 for the next call.
    const size_t frame = size_t(_audio->frame_size);
    while (_pending.size() >= frame * 2) EncodeSound(int(frame));
    AddTime(start);
}

void FfmpegMp4Writer::Close() {
    if (_closed) return;
    // Set before the work, so that a Close that fails is not repeated by the destructor and later
    // writes are refused.
    _closed = true;
    const auto start = std::chrono::steady_clock::now();
    if (_audio) {
        // Less than one left and right pair cannot make a sample and is left out.
        if (_pending.size() >= 2) {
            // The encoder takes a shorter last frame, so the track ends where
            // the sound does.
            if (!(_audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
                _pending.resize(size_t(_audio->frame_size) * 2, 0.0f);
            EncodeSound(int(_pending.size() / 2));
        }
        // A null frame tells the encoder that the input has ended, and it gives out what it still
        // holds. Both encoders must be emptied before the trailer, which completes the index.
        Encode(_audio, _audioStream, nullptr);
    }
    Encode(_video, _videoStream, nullptr);
    AddTime(start);
    int r = av_write_trailer(_format);
    if (r < 0) Fail("cannot finish the file (" + ErrorText(r) + ")");
    // Writes out what is still buffered, so a full disk can show up only here. It also clears
    // `pb`, so Release does not close it again.
    r = avio_closep(&_format->pb);
    if (r < 0) Fail("cannot finish the file (" + ErrorText(r) + ")");
    // Runs after the file is closed, because DropSound reads it back by its path.
    if (_audio && _options.dropSilentSound && !_heard) DropSound();
}

// Copies the encoded pictures into a file beside the original and then renames it over the
// original, without encoding again. If a step before the rename fails, the original stays in place
// with its silent track.
void FfmpegMp4Writer::DropSound() {
    const std::string part = _path + ".part";
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* packet = av_packet_alloc();
    auto release = [&] {
        av_packet_free(&packet);
        avformat_close_input(&in);
        if (out && out->pb) avio_closep(&out->pb);
        avformat_free_context(out);
        out = nullptr;
    };
    auto fail = [&](const std::string& what, int r) {
        // Both files are closed before the partial one is removed, since some systems refuse to
        // delete an open file. Fail throws, so nothing after a call of `fail` runs.
        release();
        std::error_code ec;
        std::filesystem::remove(part, ec);
        Fail("cannot leave out the silent sound track: " + what + " (" + ErrorText(r) + ")");
    };
    if (!packet) fail("out of memory", AVERROR(ENOMEM));
    int r = avformat_open_input(&in, _path.c_str(), nullptr, nullptr);
    if (r < 0) fail("cannot read the file back", r);
    r = avformat_alloc_output_context2(&out, nullptr, "mp4", part.c_str());
    if (r < 0) fail("cannot make an MP4 file", r);
    const int video = _videoStream->index;
    AVStream* copy = avformat_new_stream(out, nullptr);
    if (!copy) fail("out of memory", AVERROR(ENOMEM));
    r = avcodec_parameters_copy(copy->codecpar, in->streams[video]->codecpar);
    if (r < 0) fail("cannot describe the picture stream", r);
    // Zero lets the muxer choose its own tag for the codec.
    copy->codecpar->codec_tag = 0;
    copy->time_base = in->streams[video]->time_base;
    r = avio_open(&out->pb, part.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) fail("cannot write the file", r);
    AVDictionary* muxing = nullptr;
    if (_options.fastStart) av_dict_set(&muxing, "movflags", "+faststart", 0);
    r = avformat_write_header(out, &muxing);
    av_dict_free(&muxing);
    if (r < 0) fail("cannot write the file's header", r);
    while ((r = av_read_frame(in, packet)) >= 0) {
        if (packet->stream_index == video) {
            av_packet_rescale_ts(packet, in->streams[video]->time_base, copy->time_base);
            packet->stream_index = 0;
            // The byte position belonged to the old file; -1 means unknown.
            packet->pos = -1;
            r = av_interleaved_write_frame(out, packet);
            if (r < 0) fail("cannot write a picture", r);
        }
        // Frees the skipped sound packets; a picture packet is already blank after the write.
        av_packet_unref(packet);
    }
    // The loop ends on any negative code, and only the end of the file is a good one.
    if (r != AVERROR_EOF) fail("cannot read the file back", r);
    r = av_write_trailer(out);
    if (r < 0) fail("cannot finish the file", r);
    // Both files must be closed before the rename, as the original is still open for reading.
    release();
    std::error_code ec;
    std::filesystem::rename(part, _path, ec);
    if (ec) {
        // `release` has already run, so this path removes the copy itself instead of calling
        // `fail`.
        std::filesystem::remove(part, ec);
        Fail("cannot leave out the silent sound track: cannot replace the file");
    }
}

}  // namespace engine::ffmpeg

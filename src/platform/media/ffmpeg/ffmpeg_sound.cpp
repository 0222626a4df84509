// DecodeSoundFile and ToStereo (sound_conversion.h) on libavformat, libavcodec
// and libswresample.
#include <filesystem>
#include <memory>

#include "platform/core/errors.h"
#include "platform/media/ffmpeg/ffmpeg_support.h"
#include "platform/media/media_error.h"
#include "platform/media/sound_conversion.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace engine {

namespace {

// The closers let unique_ptr own FFmpeg's objects, so that each throw below frees them. FFmpeg's
// free functions want the address of a pointer; here that is the parameter, a local copy.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// A converter from `in` (rate, layout, format) to interleaved floats with
// `out`'s layout at `outRate`.
std::unique_ptr<SwrContext, SwrCloser> Converter(const AVChannelLayout& in, AVSampleFormat format,
                                                 int rate, const AVChannelLayout& out,
                                                 int outRate) {
    SwrContext* swr = nullptr;
    // FFmpeg 5.1 takes the layouts as non-const; it only reads them.
    if (swr_alloc_set_opts2(&swr, const_cast<AVChannelLayout*>(&out), AV_SAMPLE_FMT_FLT, outRate,
                            const_cast<AVChannelLayout*>(&in), format, rate, 0, nullptr) < 0)
        return nullptr;
    // Owned before swr_init, so a failed initialisation frees it too.
    std::unique_ptr<SwrContext, SwrCloser> owned(swr);
    if (swr_init(swr) < 0) return nullptr;
    return owned;
}

// Runs `swr` over `frames` input frames (null: flush) and appends the output.
int Convert(SwrContext* swr, const uint8_t** in, int frames, int channels,
            std::vector<float>& out) {
    // An upper bound that includes samples the converter still holds from earlier calls. The
    // output is sized for it first and cut to the real count afterwards.
    const int room = swr_get_out_samples(swr, frames);
    if (room < 0) return room;
    const size_t at = out.size();
    out.resize(at + size_t(room) * size_t(channels));
    // One destination pointer is enough because the output is interleaved, whatever planes the
    // input has.
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    const int made = swr_convert(swr, &dst, room, in, frames);
    // Restores the old length, so a failed call adds nothing to `out`, and returns the error code.
    if (made < 0) return out.resize(at), made;
    // With two channels, room for 1056 frames and 1024 made, the 2112 floats added shrink to 2048.
    out.resize(at + size_t(made) * size_t(channels));
    return made;
}

}  // namespace

// Decodes the whole best sound stream into memory as interleaved floats, keeping its channel count
// and rate; ToStereo does any change of those. Packets go to the decoder one at a time and `drain`
// collects what comes out.
DecodedSound DecodeSoundFile(const std::string& path) {
    ffmpeg::QuietLogging();
    namespace fs = std::filesystem;
    std::error_code ec;
    // With `ec` the check reports failure as false instead of throwing, so a missing path and a
    // folder both end here.
    if (!fs::is_regular_file(path, ec)) throw MediaError(path, "no such file");
    if (fs::file_size(path, ec) == 0) throw MediaError(path, "the file is empty");
    AVFormatContext* raw = nullptr;
    int r = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (r < 0)
        throw MediaError(path, "not a sound file that can be read (" + ffmpeg::ErrorText(r) + ")");
    // `format` owns the context from here; `raw` stays as a plain alias for the calls below.
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    r = avformat_find_stream_info(raw, nullptr);
    if (r < 0) throw MediaError(path, "its streams cannot be read (" + ffmpeg::ErrorText(r) + ")");
    const AVCodec* decoder = nullptr;
    // Both -1 leave the choice of stream to FFmpeg, which also returns a decoder for it.
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream == AVERROR_STREAM_NOT_FOUND) throw MediaError(path, "the file has no sound stream");
    if (stream < 0 || !decoder)
        throw MediaError(path, std::string("unsupported sound codec '") +
                                   avcodec_get_name(raw->streams[0]->codecpar->codec_id) + "'");
    std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
    if (!codec) throw MediaError(path, "out of memory");
    r = avcodec_parameters_to_context(codec.get(), raw->streams[stream]->codecpar);
    if (r >= 0) r = avcodec_open2(codec.get(), decoder, nullptr);
    if (r < 0)
        throw MediaError(path, std::string("the ") + decoder->name +
                                   " decoder refuses the stream (" + ffmpeg::ErrorText(r) + ")");
    const int channels = codec->ch_layout.nb_channels;
    const int rate = codec->sample_rate;
    if (channels < 1 || rate < 1)
        throw MediaError(path, "the sound stream has no channels or rate");

    DecodedSound out;
    out.channels = channels;
    out.sampleRate = rate;
    // Built in `drain` from the first decoded frame, which carries the actual sample format and
    // layout. Input and output rates are equal, so it changes just the format.
    std::unique_ptr<SwrContext, SwrCloser> swr;
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    if (!packet || !frame) throw MediaError(path, "out of memory");
    auto fail = [&](int code) {
        throw MediaError(path, "the sound breaks (" + ffmpeg::ErrorText(code) + ")");
    };
    auto drain = [&] {
        int got;
        // Ends with EAGAIN when the decoder wants another packet and with EOF once it is flushed;
        // other codes are real errors.
        while ((got = avcodec_receive_frame(codec.get(), frame.get())) == 0) {
            if (!swr) {
                swr = Converter(frame->ch_layout, AVSampleFormat(frame->format), rate,
                                frame->ch_layout, rate);
                if (!swr) throw MediaError(path, "its samples cannot be converted");
            }
            // extended_data reaches every plane, also when planar sound has more channels than the
            // frame's fixed `data` array holds.
            const int made = Convert(swr.get(), const_cast<const uint8_t**>(frame->extended_data),
                                     frame->nb_samples, channels, out.samples);
            av_frame_unref(frame.get());
            if (made < 0) fail(made);
        }
        if (got != AVERROR(EAGAIN) && got != AVERROR_EOF) fail(got);
    };
    while ((r = av_read_frame(raw, packet.get())) >= 0) {
        if (packet->stream_index == stream) {
            const int sent = avcodec_send_packet(codec.get(), packet.get());
            // A damaged packet is skipped and decoding goes on with the next; other errors end the
            // load.
            if (sent < 0 && sent != AVERROR_INVALIDDATA) fail(sent);
        }
        // Each packet read holds a reference, those of other streams included, and must be
        // released before the next read.
        av_packet_unref(packet.get());
        // Emptying the decoder after each packet keeps it able to accept the next one. A send
        // refused for lack of room would otherwise reach `fail`.
        drain();
    }
    if (r != AVERROR_EOF) fail(r);
    // A null packet marks the end, so the decoder hands out the frames it had delayed.
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    if (out.samples.empty()) throw MediaError(path, "no sound of the file decodes");
    return out;
}

// Mono stays mono through any resampling and is doubled at the end; more than two channels are
// mixed down to two by the converter.
std::vector<float> ToStereo(std::span<const float> interleaved, int channels, int rate,
                            int outRate) {
    if (channels < 1 || rate < 1 || outRate < 1)
        throw EngineError("cannot convert sound of " + std::to_string(channels) + " channels at " +
                          std::to_string(rate) + " Hz");
    // Whole frames count: 7 floats of stereo are 3 frames, and the odd float is dropped.
    const size_t frames = interleaved.size() / size_t(channels);
    std::vector<float> kept;  // at outRate, `keep` channels
    int keep = std::min(channels, 2);
    // Nothing to resample or mix, so the samples are copied without FFmpeg.
    if (rate == outRate && channels <= 2) {
        kept.assign(interleaved.begin(),
                    interleaved.begin() + ptrdiff_t(frames * size_t(channels)));
    } else {
        ffmpeg::QuietLogging();
        AVChannelLayout in{}, out{};
        // Plain floats carry no speaker layout, so FFmpeg's default for the count is assumed; 6
        // channels are taken as 5.1.
        av_channel_layout_default(&in, channels);
        av_channel_layout_default(&out, keep);
        auto swr = Converter(in, AV_SAMPLE_FMT_FLT, rate, out, outRate);
        if (!swr) throw EngineError("cannot convert sound to " + std::to_string(outRate) + " Hz");
        const uint8_t* src = reinterpret_cast<const uint8_t*>(interleaved.data());
        // The resampler holds back a tail of its input. The second call, without input, flushes
        // it, and without that call the end of the sound would be missing.
        if (Convert(swr.get(), &src, int(frames), keep, kept) < 0 ||
            Convert(swr.get(), nullptr, 0, keep, kept) < 0)
            throw EngineError("cannot convert sound to " + std::to_string(outRate) + " Hz");
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
    }
    if (keep == 2) return kept;
    std::vector<float> stereo(kept.size() * 2);
    // Mono 0.5, -0.25 becomes 0.5, 0.5, -0.25, -0.25.
    for (size_t i = 0; i < kept.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = kept[i];
    return stereo;
}

}  // namespace engine

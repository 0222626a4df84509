/*
 * Decodes the video stream of a file into numbered frames, as RGBA pictures or as planes. Next and
 * NextPlanes both pull through Step, which numbers frames and skips those before a seek's target;
 * Step pulls from Decode, and Decode calls Feed when the decoder wants another packet. Seek moves
 * the file to a key frame and resets the state these methods share: the running frame number, the
 * draining flag, the pending read error and the held frame. The constructor decodes one frame as a
 * trial and seeks back to 0.
 */
#include "platform/media/ffmpeg/ffmpeg_video_decoder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/core/content_limits.h"
#include "platform/media/ffmpeg/ffmpeg_support.h"
#include "platform/media/media_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace engine::ffmpeg {

namespace {

// A seek that lands after its target steps back this often before it starts
// over from the beginning of the file.
constexpr int SEEK_ATTEMPTS = 8;
// A decoder that keeps failing while it gives its last frames is given up.
constexpr int MAX_DRAIN_ERRORS = 64;

// The tag's lowest byte is its first character: 0x34363248 reads "H264". Bytes that do not print
// become '?', so the text can go into an error message.
std::string FourCc(uint32_t tag) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = char((tag >> (8 * i)) & 0xff);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

}  // namespace

namespace {
// libavcodec refuses pictures with more pixels than `max_pixels`, before it allocates buffers for
// them.
void LimitFrames(AVDictionary*& options) {
    av_dict_set_int(&options, "max_pixels", int64_t(content::limits::MAX_PICTURE_PIXELS), 0);
}
}  // namespace

// avformat_find_stream_info opens decoders of its own and takes one option dictionary for each
// stream, so each gets the limit. Whatever it leaves in them is freed here, also when probing
// fails.
int ProbeWithinLimits(AVFormatContext* format) {
    std::vector<AVDictionary*> probing(format->nb_streams, nullptr);
    for (AVDictionary*& d : probing) LimitFrames(d);
    const int r = avformat_find_stream_info(format, probing.data());
    for (AVDictionary*& d : probing) av_dict_free(&d);
    return r;
}

int OpenWithinLimits(AVCodecContext* codec, const AVCodec* decoder) {
    AVDictionary* limited = nullptr;
    LimitFrames(limited);
    // The call replaces the dictionary with the options it did not use, so it is freed after the
    // call whatever the result.
    const int r = avcodec_open2(codec, decoder, &limited);
    av_dict_free(&limited);
    return r;
}

FfmpegVideoDecoder::FfmpegVideoDecoder(std::string path) : _path(std::move(path)) {
    QuietLogging();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(_path, ec)) throw MediaError(_path, "no such file");
    if (!fs::is_regular_file(_path, ec)) throw MediaError(_path, "not a file");
    if (fs::file_size(_path, ec) == 0) throw MediaError(_path, "the file is empty");
    try {
        OpenStream();
        int64_t number = 0;
        // The trial frame shows that the stream really decodes, which its header alone cannot; the
        // null picture skips the conversion. Seek(0) then makes the caller's first Next start at
        // the beginning again.
        if (!Next(nullptr, number)) Fail("no frame of the video decodes");
        Seek(0);
    } catch (...) {
        // The destructor does not run when the constructor throws.
        Release();
        throw;
    }
}

FfmpegVideoDecoder::~FfmpegVideoDecoder() {
    Release();
}

void FfmpegVideoDecoder::Release() {
    _conversion.Release();
    av_frame_free(&_frame);
    av_frame_free(&_held);
    av_packet_free(&_packet);
    avcodec_free_context(&_codec);
    avformat_close_input(&_format);
}

void FfmpegVideoDecoder::Fail(const std::string& reason) const {
    throw MediaError(_path, reason);
}

// `_counted` is the number expected next, so the last frame that came out is one less. `_decoded`
// counts over the object's whole life, the trial frame included.
std::string FfmpegVideoDecoder::Broken(int code) const {
    const std::string where =
        _decoded == 0 ? "before its first frame" : "after frame " + std::to_string(_counted - 1);
    return "the video breaks " + where + " (" + ErrorText(code) + ")";
}

void FfmpegVideoDecoder::OpenStream() {
    int r = avformat_open_input(&_format, _path.c_str(), nullptr, nullptr);
    if (r < 0) Fail("not a video file that can be read (" + ErrorText(r) + ")");
    // Probing decodes a few frames: they are held to the picture limits there
    // too, before a frame buffer is allocated for them.
    r = ProbeWithinLimits(_format);
    if (r < 0) Fail("its streams cannot be read (" + ErrorText(r) + ")");
    // The first video stream is taken. Attached pictures, such as the cover of a music file, are
    // also listed as video and are passed over.
    for (unsigned i = 0; i < _format->nb_streams && _stream < 0; ++i) {
        const AVStream* s = _format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            _stream = int(i);
    }
    if (_stream < 0) Fail("the file has no video stream");
    const AVStream* stream = _format->streams[_stream];
    const AVCodecParameters* par = stream->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder) {
        // FFmpeg has no name for a codec it does not know, so the message gives the file's own
        // four-character tag.
        if (par->codec_id == AV_CODEC_ID_NONE)
            Fail("unsupported video codec '" + FourCc(par->codec_tag) + "'");
        Fail(std::string("unsupported video codec '") + avcodec_get_name(par->codec_id) + "'");
    }
    if (par->width <= 0 || par->height <= 0) Fail("the video stream has no picture size");
    // Checks the size the header claims, before a decoder is made. Decode checks each frame again.
    if (std::string fault = FrameSizeFault(par->width, par->height); !fault.empty()) Fail(fault);
    // The average rate is preferred and the stream's base rate is the fallback. Both parts must be
    // positive, because frame numbers and the length are computed by dividing by them.
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) Fail("the video stream has no frame rate");

    _codec = avcodec_alloc_context3(decoder);
    if (!_codec) Fail("out of memory");
    r = avcodec_parameters_to_context(_codec, par);
    if (r < 0) Fail("the video stream's parameters are broken (" + ErrorText(r) + ")");
    // Tells the decoder the unit of the packets' timestamps.
    _codec->pkt_timebase = stream->time_base;
    _codec->thread_count = 0;  // as many as the machine has
    r = OpenWithinLimits(_codec, decoder);
    if (r < 0)
        Fail(std::string("the ") + decoder->name + " decoder refuses the stream (" + ErrorText(r) +
             ")");
    _packet = av_packet_alloc();
    _frame = av_frame_alloc();
    _held = av_frame_alloc();
    if (!_packet || !_frame || !_held) Fail("out of memory");

    _timeBaseNum = stream->time_base.num;
    _timeBaseDen = stream->time_base.den;
    _rateNum = rate.num;
    _rateDen = rate.den;
    // Frame 0 lies at the stream's start time, which need not be 0; a stream that gives none
    // counts from 0.
    _startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

    _info.width = par->width;
    _info.height = par->height;
    _info.frameRate = av_q2d(rate);
    _info.codec = avcodec_get_name(par->codec_id);
    // The container's own count is used where it has one; otherwise the count is estimated from
    // the duration of the stream or, failing that, of the whole file.
    if (stream->nb_frames > 0) {
        _info.frameCount = stream->nb_frames;
    } else {
        double seconds = 0;
        if (stream->duration != AV_NOPTS_VALUE)
            seconds = double(stream->duration) * av_q2d(stream->time_base);
        else if (_format->duration != AV_NOPTS_VALUE)
            seconds = double(_format->duration) / AV_TIME_BASE;
        // Rounded to the nearest frame and at least 1: 10.01 s at 30000/1001 frames a second gives
        // 300.
        _info.frameCount = std::max<int64_t>(1, int64_t(seconds * _info.frameRate + 0.5));
    }
    _info.length = double(_info.frameCount) / _info.frameRate;
}

// Rounds to the nearest frame, so coarse timestamps still give the right number: in milliseconds
// at 30 frames a second, pts 33 is 0.99 frames after the start and becomes 1.
int64_t FfmpegVideoDecoder::NumberOf(int64_t pts) const {
    return av_rescale_q(pts - _startPts, AVRational{_timeBaseNum, _timeBaseDen},
                        AVRational{_rateDen, _rateNum});
}

// The inverse of NumberOf, rounded to a whole tick: frame 2 at 30 frames a second is 67 in
// milliseconds, and NumberOf turns 67 back into 2.
int64_t FfmpegVideoDecoder::PtsOf(int64_t number) const {
    return _startPts + av_rescale_q(number, AVRational{_rateDen, _rateNum},
                                    AVRational{_timeBaseNum, _timeBaseDen});
}

// Gives the decoder the next packet of the video stream and skips those of other streams. False
// means that no more input comes, at the end of the file or after an error; `_readError` tells the
// two apart.
bool FfmpegVideoDecoder::Feed() {
    while (true) {
        const int r = av_read_frame(_format, _packet);
        if (r == AVERROR_EOF) return false;
        if (r < 0) {
            // The frames the decoder holds come out first; the error after them.
            _readError = r;
            return false;
        }
        if (_packet->stream_index != _stream) {
            av_packet_unref(_packet);
            continue;
        }
        // Decode calls Feed only after the decoder has asked for input, so a refusal here is a
        // real error and not a full queue.
        const int sent = avcodec_send_packet(_codec, _packet);
        // The decoder keeps its own reference to the data, so the packet can be released before
        // the result is looked at.
        av_packet_unref(_packet);
        if (sent < 0) {
            _readError = sent;
            return false;
        }
        return true;
    }
}

bool FfmpegVideoDecoder::Decode() {
    // The first error ends the stream: the frames the decoder holds still come
    // out (they decode), then the error is reported.
    for (int failures = 0;;) {
        const int r = avcodec_receive_frame(_codec, _frame);
        if (r == 0) {
            // A stream may change its size on the way.
            if (std::string fault = FrameSizeFault(_frame->width, _frame->height); !fault.empty())
                Fail("frame " + std::to_string(_counted) + ": " + fault);
            return ++_decoded, true;
        }
        if (r == AVERROR_EOF) {
            // The exchange clears the error as it is reported, so it is thrown once and the next
            // call simply finds the end.
            if (_readError < 0) Fail(Broken(std::exchange(_readError, 0)));
            return false;
        }
        const bool failed = r != AVERROR(EAGAIN);
        // Only the first error is kept, as later ones are often its consequences.
        if (failed && _readError == 0) _readError = r;
        if (_draining) {
            if (!failed) return false;
            if (++failures > MAX_DRAIN_ERRORS) Fail(Broken(std::exchange(_readError, 0)));
            continue;
        }
        // The null packet switches the decoder to draining: it takes no more input and gives out
        // the frames it holds, then EOF. An EOF from the send itself means that it was draining
        // already, which is fine.
        if (failed || !Feed()) {
            _draining = true;
            const int sent = avcodec_send_packet(_codec, nullptr);
            if (sent < 0 && sent != AVERROR_EOF) Fail(Broken(sent));
        }
    }
}

AVFrame* FfmpegVideoDecoder::Step(int64_t& number) {
    while (Decode()) {
        const int64_t pts = _frame->best_effort_timestamp;
        // The timestamp decides the number, so a gap in the file leaves a gap in the numbers; a
        // frame without a timestamp gets the number after the previous one.
        const int64_t n = pts == AV_NOPTS_VALUE ? _counted : NumberOf(pts);
        _counted = n + 1;
        // A seek lands on a key frame, and the frames from there to the target must be decoded but
        // not shown: for target 100 with a key frame at 90, frames 90 to 99 pass through `_held`
        // and 100 is returned.
        if (n < _dropBefore) {
            // Kept by reference (no copy), in case the file ends before the target.
            av_frame_unref(_held);
            av_frame_move_ref(_held, _frame);
            _holding = true;
            continue;
        }
        _holding = false;
        av_frame_unref(_held);
        number = n;
        return _frame;
    }
    // Seeking to 500 in a clip of 300 frames gives frame 299 once; `_holding` is then false, so
    // the next call returns null.
    if (!_holding) return nullptr;
    // The clip ends before the frame sought: its last frame.
    _holding = false;
    number = _counted - 1;
    return _held;
}

// With a null picture the frame is decoded and passed over without being converted.
bool FfmpegVideoDecoder::Next(Image* picture, int64_t& number) {
    AVFrame* frame = Step(number);
    if (!frame) return false;
    if (picture)
        if (std::string error = _conversion.ToRgba(*frame, *picture); !error.empty()) Fail(error);
    av_frame_unref(frame);
    return true;
}

// Shares its position with Next, so calls of the two can be mixed and each takes the following
// frame.
bool FfmpegVideoDecoder::NextPlanes(PlanarImage* picture, int64_t& number) {
    AVFrame* frame = Step(number);
    if (!frame) return false;
    if (picture)
        if (std::string error = _conversion.ToPlanes(*frame, *picture); !error.empty()) Fail(error);
    av_frame_unref(frame);
    return true;
}

void FfmpegVideoDecoder::Seek(int64_t number) {
    // A negative number means the first frame. One past the end is accepted, and Step then gives
    // the last frame.
    number = std::max<int64_t>(0, number);
    _dropBefore = number;
    _holding = false;
    av_frame_unref(_held);
    const int64_t target = PtsOf(number);
    // One second in the stream's ticks, at least 1, so that each step back really moves.
    const int64_t second = std::max<int64_t>(
        1, av_rescale_q(1, AVRational{1, 1}, AVRational{_timeBaseNum, _timeBaseDen}));
    int64_t at = target;
    for (int attempt = 0;; ++attempt) {
        // A key frame at or before `at`. Its decode time is at or before `at`,
        // but with reordered frames its display time can lie after the target:
        // then step back and try again.
        const bool fromStart = attempt >= SEEK_ATTEMPTS || at <= _startPts;
        const int r =
            av_seek_frame(_format, _stream, fromStart ? _startPts : at, AVSEEK_FLAG_BACKWARD);
        // A seek that fails before the start was tried goes straight to the start; a failure there
        // is final.
        if (r < 0) {
            if (!fromStart) {
                at = _startPts;
                continue;
            }
            Fail("cannot seek to frame " + std::to_string(number) + " (" + ErrorText(r) + ")");
        }
        // Throws away the frames from the old position and takes the decoder out of draining, so
        // that it accepts packets again.
        avcodec_flush_buffers(_codec);
        _draining = false;
        _readError = 0;
        _counted = 0;
        int read = 0;
        // Reads up to the first video packet to see where the seek landed. The packet is kept in
        // `_packet`, because it is the key frame the decoder needs first.
        while ((read = av_read_frame(_format, _packet)) >= 0 && _packet->stream_index != _stream)
            av_packet_unref(_packet);
        // No video packet follows, so the decoder is set draining and the next Step finds the end.
        if (read == AVERROR_EOF) {
            _draining = true;
            avcodec_send_packet(_codec, nullptr);
            return;
        }
        if (read < 0) Fail(Broken(read));
        const int64_t pts = _packet->pts;
        if (fromStart || pts == AV_NOPTS_VALUE || pts <= target) {
            // Starts the running number at the landing place, for frames that carry no timestamp.
            if (pts != AV_NOPTS_VALUE) _counted = NumberOf(pts);
            const int sent = avcodec_send_packet(_codec, _packet);
            av_packet_unref(_packet);
            if (sent < 0) Fail(Broken(sent));
            return;
        }
        av_packet_unref(_packet);
        // The step doubles each time: in milliseconds, target 10000 with a landing at 10080 tries
        // 9000 next, and after another late landing 7000. Eight steps go back at least 255
        // seconds, then the start of the file is used.
        at = std::min(at, pts) - second * (int64_t(1) << attempt);
    }
}

}  // namespace engine::ffmpeg

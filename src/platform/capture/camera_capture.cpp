/*
 * Reads pictures from a camera or file through FFmpeg and hands the newest one to a consumer. Open
 * sets up the demuxer and decoder and decodes the first picture on the caller's thread. From then
 * on the thread in Run is the one that uses the stream, and pictures, the count and the closing
 * message pass to callers under _mutex. Destroying the object asks that thread to stop and waits
 * for it.
 */
#include "platform/capture/camera_capture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/media/ffmpeg/ffmpeg_support.h"
#include "platform/media/ffmpeg/ffmpeg_video_decoder.h"
#include "platform/media/ffmpeg/frame_conversion.h"
#include "platform/media/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace engine::capture {

using engine::ffmpeg::ErrorText;

// The demuxer (the device, or a file in tests), its video decoder and the
// frames' way out as planes; used by one thread at a time.
struct CameraCapture::Stream {
    // These stay null until Open fills them in. FFmpeg's free functions accept null, so a stream
    // dropped halfway through Open is still cleaned up.
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    engine::ffmpeg::FrameConversion planes;
    int index = -1;

    ~Stream() {
        planes.Release();
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // The next picture; false at the end of the input, with `error` set when
    // it broke.
    bool Next(PlanarImage& picture, std::string& error) {
        // Asks the decoder first and reads a packet only when it wants more input (EAGAIN), since
        // one packet need not yield exactly one picture.
        while (true) {
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0) return Convert(picture, error);
            if (got == AVERROR_EOF) return false;
            if (got != AVERROR(EAGAIN))
                return error = "a picture does not decode (" + ErrorText(got) + ")", false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                if (read != AVERROR_EOF) error = "the camera stopped (" + ErrorText(read) + ")";
                // A null packet tells the decoder that no more input comes. At the end of the
                // input the loop goes on, hands out the pictures still held back, and ends when
                // the decoder itself reports AVERROR_EOF. After a read error it returns at once.
                avcodec_send_packet(codec, nullptr);
                if (read != AVERROR_EOF) return false;
                continue;
            }
            if (packet->stream_index == index) avcodec_send_packet(codec, packet);
            // Releases the packet's data for other streams' packets too, before the next read
            // reuses the packet.
            av_packet_unref(packet);
        }
    }

    bool Convert(PlanarImage& picture, std::string& error) {
        // Checked for every frame, because a stream's size can change after Open has looked at it.
        // Both ways out release the frame.
        if (std::string fault = FrameSizeFault(frame->width, frame->height); !fault.empty()) {
            av_frame_unref(frame);
            return error = fault, false;
        }
        error = planes.ToPlanes(*frame, picture);
        av_frame_unref(frame);
        return error.empty();
    }
};

std::unique_ptr<CameraCapture> CameraCapture::OpenDevice(const std::string& device,
                                                         std::string& error, Failure& failure) {
    std::error_code ec;
    // With `ec` this does not throw; a path that cannot be examined gives false and so counts as
    // missing.
    if (!std::filesystem::exists(device, ec)) {
        failure = Failure::Missing;
        error = "no camera at '" + device + "'";
        return nullptr;
    }
    return Open(device, "v4l2", error, failure);
}

std::unique_ptr<CameraCapture> CameraCapture::Open(const std::string& url,
                                                   const std::string& formatName,
                                                   std::string& error, Failure& failure) {
    engine::ffmpeg::QuietLogging();
    static std::once_flag devices;
    std::call_once(devices, [] { avdevice_register_all(); });
    // The default for every failure below; only the missing and busy cases replace it, and success
    // sets None at the end.
    failure = Failure::Unusable;
    const std::string name = formatName == "v4l2" ? "camera '" + url + "'" : "'" + url + "'";
    auto fail = [&](const std::string& reason) {
        error = name + ": " + reason;
        return nullptr;
    };
    const AVInputFormat* input = nullptr;
    // With an empty `formatName`, `input` stays null and FFmpeg works out the format itself.
    if (!formatName.empty() && !(input = av_find_input_format(formatName.c_str())))
        return fail("this FFmpeg cannot read " + formatName + " devices");

    std::unique_ptr<CameraCapture> c(new CameraCapture());
    c->_stream = std::make_unique<Stream>();
    Stream& s = *c->_stream;
    int r = avformat_open_input(&s.format, url.c_str(), input, nullptr);
    if (r == AVERROR(ENOENT)) {
        failure = Failure::Missing;
        error = "no camera at '" + url + "'";
        return nullptr;
    }
    if (r == AVERROR(EBUSY)) {
        failure = Failure::Busy;
        return fail("busy: another program is using it");
    }
    if (r < 0) return fail("cannot be opened (" + ErrorText(r) + ")");
    // Held to the picture limits from the first probe on, as video files are.
    if ((r = engine::ffmpeg::ProbeWithinLimits(s.format)) < 0)
        return fail("its picture format cannot be read (" + ErrorText(r) + ")");
    r = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (r < 0) return fail("it gives no pictures");
    s.index = r;
    const AVStream* stream = s.format->streams[s.index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) return fail("its pictures are in a format this FFmpeg cannot decode");
    // A width of 0 means the size is not known yet, so the fault is ignored here and Convert
    // judges the decoded frame.
    if (std::string fault = FrameSizeFault(stream->codecpar->width, stream->codecpar->height);
        stream->codecpar->width > 0 && !fault.empty())
        return fail(fault);
    s.codec = avcodec_alloc_context3(decoder);
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.codec || !s.packet || !s.frame) return fail("out of memory");
    avcodec_parameters_to_context(s.codec, stream->codecpar);
    if ((r = engine::ffmpeg::OpenWithinLimits(s.codec, decoder)) < 0)
        return fail("its pictures cannot be decoded (" + ErrorText(r) + ")");
    AVRational rate = stream->avg_frame_rate;
    // Falls back to the stream's base rate when there is no average. If neither is usable,
    // _frameRate keeps its initial value.
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) c->_frameRate = av_q2d(rate);

    std::string problem;
    // Decoding one picture here shows that the input really delivers, and gives the width and
    // height from the picture itself. An end of input without a message also counts as failure.
    if (!s.Next(c->_newest, problem))
        return fail(problem.empty() ? "it gives no pictures" : problem);
    c->_width = c->_newest.width;
    c->_height = c->_newest.height;
    c->_fresh = true;
    c->_count = 1;
    c->_description = name + " (" + std::to_string(c->_width) + "x" + std::to_string(c->_height) +
                      ", " + std::to_string(int(c->_frameRate + 0.5)) + " fps, " + decoder->name +
                      ")";
    failure = Failure::None;
    // Started last, because the fields above are written without the lock. The raw pointer stays
    // valid when the unique_ptr is returned, and the destructor joins before the object goes away.
    c->_thread = std::thread([raw = c.get()] { raw->Run(); });
    return c;
}

CameraCapture::~CameraCapture() {
    {
        // The lock must be released before the join, since Run takes the same mutex to see _stop.
        // If Open failed early there is no thread to join.
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    // The read in flight returns with the device's next picture.
    if (_thread.joinable()) _thread.join();
}

void CameraCapture::Run() {
    PlanarImage picture;
    std::string problem;
    while (true) {
        {
            std::lock_guard lock(_mutex);
            if (_stop) return;
        }
        // Reads without the lock, so callers do not wait for the device while a picture is on its
        // way.
        if (!_stream->Next(picture, problem)) break;
        std::lock_guard lock(_mutex);
        // Replaces a picture nobody took: if three arrive between two calls of TakeNewest, only
        // the third is handed out, though the count rises by three.
        std::swap(picture, _newest);
        _fresh = true;
        ++_count;
    }
    std::lock_guard lock(_mutex);
    // A plain end of input gets a text too, so the message is never empty once reading has ended
    // by itself. A requested stop returns above without setting one.
    _problem = problem.empty() ? "the camera gives no more pictures" : problem;
}

bool CameraCapture::TakeNewest(PlanarImage& picture) {
    std::lock_guard lock(_mutex);
    if (!_fresh) return false;
    // The caller's old picture ends up in _newest, so _fresh has to be cleared or it would be
    // handed back as new. When nothing is fresh, `picture` is left untouched.
    std::swap(picture, _newest);
    _fresh = false;
    return true;
}

int64_t CameraCapture::arrived() const {
    std::lock_guard lock(_mutex);
    return _count;
}

std::string CameraCapture::problem() const {
    // Returns a copy made under the lock, as Run may be writing the text.
    std::lock_guard lock(_mutex);
    return _problem;
}

}  // namespace engine::capture

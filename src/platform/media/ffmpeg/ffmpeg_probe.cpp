// ProbeMediaFile (media_probe.h) on libavformat.
#include "platform/media/ffmpeg/ffmpeg_support.h"
#include "platform/media/media_error.h"
#include "platform/media/media_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace engine {

MediaFileInfo ProbeMediaFile(const std::string& path) {
    ffmpeg::QuietLogging();
    AVFormatContext* format = nullptr;
    int r = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    // A failed open frees the context itself; from here on each way out has to close it.
    if (r < 0) throw MediaError(path, "cannot be read (" + ffmpeg::ErrorText(r) + ")");
    r = avformat_find_stream_info(format, nullptr);
    if (r < 0) {
        avformat_close_input(&format);
        throw MediaError(path, "its streams cannot be read (" + ffmpeg::ErrorText(r) + ")");
    }
    MediaFileInfo info;
    // In microseconds: 2500000 gives 2.5 s. An unknown duration leaves the field at its default.
    if (format->duration != AV_NOPTS_VALUE) info.seconds = double(format->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        MediaStream stream;
        const char* kind = av_get_media_type_string(s->codecpar->codec_type);
        // The name is null for a type FFmpeg does not know, and a null must not reach std::string.
        stream.kind = kind ? kind : "unknown";
        stream.codec = avcodec_get_name(s->codecpar->codec_id);
        // A stream counts in its own time base, unlike the container: 180000 ticks of 1/90000 are
        // 2 s.
        if (s->duration != AV_NOPTS_VALUE)
            stream.seconds = double(s->duration) * av_q2d(s->time_base);
        info.streams.push_back(std::move(stream));
    }
    avformat_close_input(&format);
    return info;
}

}  // namespace engine

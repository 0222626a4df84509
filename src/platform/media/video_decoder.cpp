/*
 * Makes Open return an FFmpeg decoder behind the VideoDecoder interface.
 */
#include "platform/media/video_decoder.h"

#include "platform/media/ffmpeg/ffmpeg_video_decoder.h"

namespace engine {

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path) {
    return std::make_unique<ffmpeg::FfmpegVideoDecoder>(path);
}

}  // namespace engine

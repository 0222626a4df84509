/*
 * Refuses frame sizes past the shared picture limits, and is the one place where the decoder
 * interface is tied to its FFmpeg implementation.
 */
#include "platform/media/video_decoder.h"

#include "platform/core/content_limits.h"
#include "platform/media/ffmpeg/ffmpeg_video_decoder.h"

namespace engine {

std::string FrameSizeFault(int width, int height) {
    namespace limits = content::limits;
    // The area is a separate limit, multiplied in 64 bits: 8192 × 2048 just passes, while 8192 ×
    // 2049 fails though both sides fit.
    if (width > 0 && height > 0 && uint32_t(width) <= limits::MAX_PICTURE_SIDE &&
        uint32_t(height) <= limits::MAX_PICTURE_SIDE &&
        uint64_t(width) * uint64_t(height) <= limits::MAX_PICTURE_PIXELS)
        return "";
    return "frames of " + std::to_string(width) + " × " + std::to_string(height) +
           " pixels: a video frame is at most " + std::to_string(limits::MAX_PICTURE_SIDE) +
           " pixels a side and " + std::to_string(limits::MAX_PICTURE_PIXELS) + " pixels in all";
}

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path) {
    return std::make_unique<ffmpeg::FfmpegVideoDecoder>(path);
}

}  // namespace engine

/*
 * Create builds the FFmpeg writer and hands its ownership to a PipelinedMp4Writer, which is what
 * the caller gets.
 */
#include "platform/media/mp4_writer.h"

#include "platform/media/ffmpeg/ffmpeg_mp4_writer.h"
#include "platform/media/pipelined_mp4_writer.h"

namespace engine {

std::unique_ptr<Mp4Writer> Mp4Writer::Create(const std::string& path, const Mp4Options& options) {
    return std::make_unique<PipelinedMp4Writer>(
        std::make_unique<ffmpeg::FfmpegMp4Writer>(path, options));
}

}  // namespace engine

/*
 * Makes clip objects from what a decoder reports about a file, and opens new decoders on that
 * file.
 */
#include "platform/media/video_clip.h"

#include "platform/core/world.h"

namespace engine {

VideoClip* VideoClip::FromFile(const std::string& file, std::string name) {
    // Opened before CreateObject, so a refused file throws while no clip has been made yet.
    const std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(file);
    const VideoInfo& info = decoder->info();
    VideoClip* clip = World::Require().CreateObject<VideoClip>();
    clip->name = std::move(name);
    clip->path = file;
    clip->width = info.width;
    clip->height = info.height;
    clip->frameRate = info.frameRate;
    clip->frameCount = info.frameCount;
    clip->length = info.length;
    clip->codec = info.codec;
    return clip;
}

std::unique_ptr<VideoDecoder> VideoClip::OpenDecoder() const {
    return VideoDecoder::Open(path);
}

}  // namespace engine

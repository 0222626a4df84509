#pragma once
// The media's asset file formats (see core/asset_loader.h): *.wav read by the
// engine's own reader, *.ogg *.mp3 *.flac *.m4a *.opus decoded by FFmpeg, both
// AudioClips; *.mp4 *.m4v *.mov *.mkv *.webm VideoClips, checked by decoding
// their first frame. Registered by the media's RegisterTypes.
namespace engine {
class TypeRegistry;
}

namespace engine::media {

void RegisterLoaders(TypeRegistry& types);

}  // namespace engine::media

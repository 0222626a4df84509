#pragma once
// The media module's names, declared, and the registration of its behaviours.
namespace engine {

class TypeRegistry;
class AudioClip;
class AudioSource;
class AudioRunner;
class VideoClip;
class VideoPlayer;

namespace media {

// AudioSource, VideoPlayer, and the media's asset file formats.
void RegisterTypes(TypeRegistry& types);

}  // namespace media
}  // namespace engine

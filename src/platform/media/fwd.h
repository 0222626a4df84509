#pragma once
// The media module's names, declared, and the registration of its behaviours.
namespace engine {

class TypeRegistry;
class AudioClip;
class AudioSource;
class AudioRunner;
class ParticleSystem;
class ParticleRunner;
struct ParticleDrawer;
class VideoClip;
class VideoPlayer;

namespace media {

// ParticleSystem, AudioSource.
void RegisterTypes(TypeRegistry& types);

}  // namespace media
}  // namespace engine

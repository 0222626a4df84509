#include "platform/core/type_registry.h"
#include "platform/media/audio_source.h"
#include "platform/media/fwd.h"
#include "platform/media/particle_system.h"

namespace engine::media {

void RegisterTypes(TypeRegistry& types) {
    types.Register<ParticleSystem>("ParticleSystem",
                                   "Emits and simulates particles, drawn as sprites");
    types.Register<AudioSource>("AudioSource",
                                "Plays an audio clip as a clock that runs out at the clip's end, "
                                "logging every play");
}

}  // namespace engine::media

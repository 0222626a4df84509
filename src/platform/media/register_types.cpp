/*
 * Enters the media components AudioSource and VideoPlayer in the type registry, each with its name
 * and a short description. The same registry then goes to RegisterLoaders, so a single call covers
 * the components and the loaders.
 */
#include "platform/core/type_registry.h"
#include "platform/media/audio_source.h"
#include "platform/media/fwd.h"
#include "platform/media/media_loaders.h"
#include "platform/media/video_player.h"

namespace engine::media {

void RegisterTypes(TypeRegistry& types) {
    types.Register<AudioSource>("AudioSource",
                                "Plays an audio clip as a clock that runs out at the clip's end, "
                                "logging every play");
    types.Register<VideoPlayer>("VideoPlayer",
                                "Plays a video clip into a render texture or a material's texture, "
                                "seeking to exact frames");
    RegisterLoaders(types);
}

}  // namespace engine::media

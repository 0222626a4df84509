/*
 * Enters the three motion behaviours in the type registry, each under a string equal to its class
 * name and with a one-sentence description. RegisterAllTypes calls this after the engine modules
 * and the effects. IEnumerableExtension and ListExtensions are static helpers rather than
 * behaviours, so they have no entry.
 */
#include "motion/fwd.h"
#include "motion/video_player_loop.h"
#include "motion/vived2020_or_animation_b_manager.h"
#include "motion/vived2020_or_image_target_manager.h"
#include "platform/core/type_registry.h"

namespace motion {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<VideoPlayerLoop>("VideoPlayerLoop",
                                    "Loops one 10-second segment of the video player on its node, "
                                    "jumping back to the segment's start at its end");
    types.Register<Vived2020ORAnimationBManager>(
        "Vived2020ORAnimationBManager",
        "Keeps the shared material of an instanced-drawing object's renderer");
    types.Register<Vived2020ORImageTargetManager>(
        "Vived2020ORImageTargetManager",
        "Shows a shuffled motion container on each of four image targets, with its sound, "
        "texture density, video segment, bloom and a glitch burst");
}

}  // namespace motion

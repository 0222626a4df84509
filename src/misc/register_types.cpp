/*
 * Makes the small helpers and keyboard test tools known to the type registry by name, with a
 * description of each. What a class does at run time, and when, is decided in its own methods.
 */
#include "misc/auto_play.h"
#include "misc/circle.h"
#include "misc/follow_other_transform.h"
#include "misc/fps_counter_script.h"
#include "misc/fwd.h"
#include "misc/light_tick.h"
#include "misc/local_trancform_changer.h"
#include "misc/particle_test.h"
#include "misc/target.h"
#include "misc/test_animation.h"
#include "misc/transform_particle_shape.h"
#include "misc/unactive_after_playing.h"
#include "platform/core/type_registry.h"

namespace misc {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<AutoPlay>("AutoPlay",
                             "Starts its mesh animator's vertex animation, at a random offset");
    types.Register<Circle>("Circle", "Moves its node along a horizontal circle in real time");
    types.Register<FollowOtherTransform>(
        "FollowOtherTransform", "Puts its node at another node's world position and rotation");
    // The mean covers one interval at a time, 0.5 s unless authored otherwise, not the whole run.
    types.Register<FpsCounterScript>("FpsCounterScript",
                                     "Shows the mean frame rate as an on-screen label");
    types.Register<LightTick>("LightTick",
                              "Gives its light a random intensity every frame: a flicker");
    // The name keeps the class's spelling letter for letter, and a scene that names it has to
    // match.
    types.Register<LocalTrancformChanger>("LocalTrancformChanger",
                                          "Holds its node's local position at an authored value");
    types.Register<ParticleTest>("ParticleTest",
                                 "Test tool: key R clones a particle effect at a random point");
    // Coming after the others is due to its ExecutionOrder of 200, not to its place in this list.
    types.Register<Target>("Target", "Turns its node to face another node, after the others move");
    types.Register<TestAnimation>("TestAnimation",
                                  "Test tool: key A restarts its animator's main state");
    types.Register<TransformParticleShape>(
        "TransformParticleShape",
        "Places its particle system's emitter shape where another node sits");
    types.Register<UnactiveAfterPlaying>("UnactiveAfterPlaying",
                                         "Deactivates its node before its first frame, once");
}

}  // namespace misc

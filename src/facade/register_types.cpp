/*
 * Enters the facade's behaviours in the type registry, each as a class with its name and a
 * one-line description. modules::RegisterAllTypes calls it with the same registry that the other
 * modules fill.
 */
#include "facade/bubble/bubble_explosion_manager.h"
#include "facade/bubble/gamen_bubble_explosion_manager.h"
#include "facade/facade_image_target_manager.h"
#include "facade/fwd.h"
#include "facade/test_animation_player.h"
#include "facade/test_facade_seq.h"
#include "facade/timeline_animation_player.h"
#include "platform/core/type_registry.h"

namespace facade {

void RegisterTypes(engine::TypeRegistry& types) {
    // This string, not the C++ identifier, is what the registry receives, so renaming the class
    // alone leaves the registered name as it was.
    types.Register<TimelineAnimationPlayer>(
        "TimelineAnimationPlayer",
        "One character animation of the facade: its timeline and the content it shows");
    types.Register<FacadeImageTargetManager>(
        "FacadeImageTargetManager",
        "Plays the facade's character animations one after another while its picture is tracked");
    types.Register<TestFacadeSeq>(
        "TestFacadeSeq",
        "Test tool: key N swaps the loaded facade scene for the next, with a title");
    types.Register<TestAnimationPlayer>("TestAnimationPlayer",
                                        "Test tool: key P plays a timeline player");
    // Scene files name the bubble classes with their namespace.
    types.Register<Dudera2020Bubble::BubbleExplosionManager>(
        Dudera2020Bubble::BubbleExplosionManager::CLASS_NAME,
        "Spawns the baked bubble burst, frame by frame, against a timeline's clock");
    // CLASS_NAME is also what ClassName() returns, so the registered and the reported name cannot
    // drift apart.
    types.Register<Dudera2020Bubble::GamenBubbleExplosionManager>(
        Dudera2020Bubble::GamenBubbleExplosionManager::CLASS_NAME,
        "Spawns one effect at its node when a timeline's clock enters its frame");
}

}  // namespace facade

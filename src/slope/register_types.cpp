/*
 * Enters the slope's behaviours in a type registry, each with its class, a string name and a
 * one-sentence description. The shared behaviours come first, then the scene classes of groups A,
 * B and C. The common base ASlopeSceneController, whose constructor is protected, gets no entry of
 * its own, whereas SlopeBSceneController and SlopeCSceneController do.
 */
#include "platform/core/type_registry.h"
#include "slope/fwd.h"
#include "slope/scenes/slope_a_scene.h"
#include "slope/scenes/slope_b_scene_controller.h"
#include "slope/scenes/slope_c_scene_controller.h"
#include "slope/slope_controller.h"
#include "slope/slope_display_reference.h"
#include "slope/slope_image_anchor.h"
#include "slope/slope_image_anchor_v.h"
#include "slope/slope_shared_config.h"

namespace slope {

// A new behaviour needs its header included above and its own Register call here. The name is a
// literal that the compiler does not compare with the template argument, so renaming a class
// leaves the old name in place until the string is edited too.
void RegisterTypes(engine::TypeRegistry& types) {
    // Adjacent literals join into one string, so the space that ends a piece is needed: without it
    // this text would read "switchesit".
    types.Register<SlopeController>("SlopeController",
                                    "Chooses the scene to show from the seen pictures and switches "
                                    "it under a glitch");
    types.Register<SlopeDisplayReference>("SlopeDisplayReference",
                                          "The scene nodes of the numbered displays along the "
                                          "slope");
    types.Register<SlopeImageAnchor>("SlopeImageAnchor",
                                     "An empty anchor: no fields or operations of its own");
    // Differs from the entry before it by a single V, in both class and name; keep each pair
    // together when editing.
    types.Register<SlopeImageAnchorV>("SlopeImageAnchorV",
                                      "On a picture's target node: its three-valued status, "
                                      "display number and the scenes it brings up");
    types.Register<SlopeSharedConfig>("SlopeSharedConfig",
                                      "App-wide slope settings that survive scene loads");

    // Group A: an animation ending in OnEnd, particles and a sound.
    types.Register<SlopeA_1_1SceneController>(
        "SlopeA_1_1SceneController", "Group A scene placed at the odd display of its pair");
    // Scene numbers have gaps (1, 3, 4, 5, 7 in group A and 1, 2, 3, 5, 7 in group B), and each
    // scene is a separate class, so every one is listed by hand.
    types.Register<SlopeA_3_1SceneController>("SlopeA_3_1SceneController",
                                              "Group A scene placed at the given display");
    types.Register<SlopeA_4_1SceneController>(
        "SlopeA_4_1SceneController",
        "Group A scene at the given display whose sound restarts at play and plays on at stop");
    types.Register<SlopeA_5_1SceneController>(
        "SlopeA_5_1SceneController", "Group A scene placed at the odd display of its pair");
    types.Register<SlopeA_7_1SceneController>(
        "SlopeA_7_1SceneController", "Group A scene placed at the odd display of its pair");

    // Group B: only the shadow is laid onto a display.
    types.Register<SlopeBSceneController>("SlopeBSceneController",
                                          "Group B base: plays and stops its particle systems, "
                                          "never moves its own node");
    types.Register<SlopeB_1_1SceneController>(
        "SlopeB_1_1SceneController", "Group B scene laying its shadow on the given display");
    types.Register<SlopeB_2_1SceneController>(
        "SlopeB_2_1SceneController", "Group B scene laying its shadow on the given display");
    // The same number does not imply the same placement across groups: by these descriptions 3_1
    // uses the given display in group A but the odd one of the pair in group B.
    types.Register<SlopeB_3_1SceneController>(
        "SlopeB_3_1SceneController",
        "Group B scene laying its shadow on the odd display of its pair");
    types.Register<SlopeB_5_1SceneController>(
        "SlopeB_5_1SceneController",
        "Group B scene laying its shadow on the odd display of its pair");
    types.Register<SlopeB_7_1SceneController>(
        "SlopeB_7_1SceneController",
        "Group B scene laying its shadow on the odd display of its pair");

    // Group C: content the code does not drive.
    types.Register<SlopeCSceneController>("SlopeCSceneController",
                                          "Group C scene: stands at its display and never ends "
                                          "by itself");
    types.Register<SlopeC_1_1SceneController>("SlopeC_1_1SceneController",
                                              "Group C scene: stands at its display and never "
                                              "ends by itself");
}

}  // namespace slope

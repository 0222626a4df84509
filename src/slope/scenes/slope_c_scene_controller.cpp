/*
 * Marks the scene as group C and stops it on waking.
 */
#include "slope/scenes/slope_c_scene_controller.h"

void SlopeCSceneController::Awake() {
    sceneGroup = SCENE_GROUP::SCENE_GROUP_C;
    Stop();
}

/*
 * Starts and clears the particle systems around the base class's own Play and Stop; subclasses
 * call these from their overrides.
 */
#include "slope/scenes/slope_b_scene_controller.h"

void SlopeBSceneController::Awake() {
    sceneGroup = SCENE_GROUP::SCENE_GROUP_B;
    // Virtual, so in an animated subclass this stops the animation and the sound too.
    Stop();
}

void SlopeBSceneController::Play(int displayId_) {
    ASlopeSceneController::Play(displayId_);
    for (auto& p : particles) p->Play(false);
}

void SlopeBSceneController::Stop() {
    for (auto& p : particles)
        p->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    ASlopeSceneController::Stop();
}

void SlopeBSceneController::Describe(engine::FieldVisitor& v) {
    ASlopeSceneController::Describe(v);
    v.Field("particles", particles);
}

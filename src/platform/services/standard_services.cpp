/*
 * Gives a World its standard runners, scenes and services, through each type's Install or directly
 * through the World's context. RoutineRunner's place in the frame comes from its phase and ORDER
 * constant, not from its position in this list.
 */
#include "platform/services/standard_services.h"

#include "platform/anim/animator_runner.h"
#include "platform/ar/ar_session.h"
#include "platform/core/handheld_service.h"
#include "platform/core/splash_screen_service.h"
#include "platform/core/world.h"
#include "platform/input/input_state.h"
#include "platform/media/audio_runner.h"
#include "platform/media/particles/particle_runner.h"
#include "platform/media/video_runner.h"
#include "platform/physics/physics_scene.h"
#include "platform/routine/routine_runner.h"
#include "platform/timeline/director_runner.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_context.h"

namespace engine {

void InstallStandardServices(World& world) {
    RoutineRunner::Install(world);
    TweenRunner::Install(world);
    AnimatorRunner::Install(world);
    DirectorRunner::Install(world);
    ParticleRunner::Install(world);
    AudioRunner::Install(world);
    VideoRunner::Install(world);
    PhysicsScene::Install(world);
    InputState::Install(world);
    UIContext::Install(world);
    // A session the World already has is kept; one is installed here only when Find returns none.
    if (!ar::ArSession::Find(world)) ar::ArSession::Install(world);
    world.context().install<SplashScreenService>();
    world.context().install<HandheldService>();
}

}  // namespace engine

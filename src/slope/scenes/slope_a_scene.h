#pragma once
// The one design shared by the five group A scenes: an animation whose end
// raises OnEnd, particle systems played and stopped with their children, and a
// sound. The classes differ only in where SetPoition places them and in what
// their Stop does to the sound, given here as template arguments.
#include "platform/media/particles/particle_system.h"
#include "slope/scenes/a_slope_scene_controller.h"
#include "slope/scenes/animated_scene.h"

namespace slope_a {
enum class Placement { GivenDisplay, OddDisplayOfPair };
enum class Sound { StopWithScene, RestartAtPlayKeepAtStop };
}  // namespace slope_a

template <slope_a::Placement PLACEMENT, slope_a::Sound SOUND>
class SlopeAScene : public AnimatedScene<ASlopeSceneController> {
  public:
    engine::CheckedList<engine::Ref<engine::ParticleSystem>> particles;

    void Awake() override { Stop(); }

    void Play(int displayId_) override {
        ASlopeSceneController::Play(displayId_);
        for (auto& p : particles) p->Play(true);
        this->StartAnimation();
        if constexpr (SOUND == slope_a::Sound::RestartAtPlayKeepAtStop) audioSource->Stop();
        audioSource->Play();
    }

    void Stop() override {
        for (auto& p : particles)
            p->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        this->StopAnimation();
        if constexpr (SOUND == slope_a::Sound::StopWithScene) audioSource->Stop();
        ASlopeSceneController::Stop();
    }

    void Describe(engine::FieldVisitor& v) override {
        ASlopeSceneController::Describe(v);
        v.Field("animator", animator);
        v.Field("particles", particles);
        v.Field("audioSource", audioSource);
    }

  protected:
    void SetPoition(int displayId_) override {
        if constexpr (PLACEMENT == slope_a::Placement::OddDisplayOfPair)
            ASlopeSceneController::SetPoition(this->OddDisplayOfPair(displayId_));
        else
            ASlopeSceneController::SetPoition(displayId_);
    }
};

#define VZ_SLOPE_A_SCENE(Class, PLACEMENT, SOUND)                                            \
    class Class : public SlopeAScene<slope_a::Placement::PLACEMENT, slope_a::Sound::SOUND> { \
        VZ_BEHAVIOUR(Class)                                                                  \
    };

VZ_SLOPE_A_SCENE(SlopeA_1_1SceneController, OddDisplayOfPair, StopWithScene)
VZ_SLOPE_A_SCENE(SlopeA_3_1SceneController, GivenDisplay, StopWithScene)
VZ_SLOPE_A_SCENE(SlopeA_4_1SceneController, GivenDisplay, RestartAtPlayKeepAtStop)
VZ_SLOPE_A_SCENE(SlopeA_5_1SceneController, OddDisplayOfPair, StopWithScene)
VZ_SLOPE_A_SCENE(SlopeA_7_1SceneController, OddDisplayOfPair, StopWithScene)

#pragma once
// Group B: scenes that lay only their shadow onto the display. The base plays
// and stops the particle systems (without their children); the subclasses add
// the animation whose end raises OnEnd, the sound, and the shadow placement.
#include "platform/anim/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/particle_system.h"
#include "slope/scenes/a_slope_scene_controller.h"
#include "slope/slope_display_reference.h"

class SlopeBSceneController : public ASlopeSceneController {
    VZ_BEHAVIOUR(SlopeBSceneController)
public:
    engine::CheckedList<engine::Ref<engine::ParticleSystem>> particles;

    void Awake() override;
    void Play(int displayId_) override;
    void Stop() override;
    void Describe(engine::FieldVisitor& v) override;

protected:
    // The scene's own node is never moved onto a display.
    void SetPoition(int) override {}
};

namespace slope_b {
enum class Shadow { GivenDisplay, OddDisplayOfPair };
}

// The five subclasses are one design; they differ in the display the shadow
// is laid on.
template <slope_b::Shadow SHADOW>
class SlopeBAnimatedScene : public SlopeBSceneController {
public:
    engine::Ref<engine::Animator> animator;

    void Play(int displayId_) override {
        SlopeBSceneController::Play(displayId_);
        animator->SetEnabled(true);
        animator->Play("CINEMA_4D____", 0, _time);
        _checkCroutine = StartCoroutine(CheckAnimatorPlaystate());
        audioSource->Play();
    }

    void Stop() override {
        if (_checkCroutine) StopCoroutine(_checkCroutine);
        animator->SetEnabled(false);
        _time = 0;
        audioSource->Stop();
        SlopeBSceneController::Stop();
    }

    void Describe(engine::FieldVisitor& v) override {
        SlopeBSceneController::Describe(v);
        v.Field("animator", animator);
        v.Field("audioSource", audioSource);
        v.Field("shadowObject", shadowObject);
    }

protected:
    void SetPoition(int displayId_) override {
        const int t = SHADOW == slope_b::Shadow::OddDisplayOfPair ? displayId_ - ((_displayId + 1) % 2) : displayId_;
        SlopeDisplayReference* displays = SlopeDisplayReference::Instance();
        if (!displays) engine::ThrowMissingReference("SlopeDisplayReference", {});
        engine::Node* display = displays->DisplayAt(t);
        engine::Node* shadow = shadowObject.Checked();
        shadow->SetLocalPosition(display->localPosition());
        shadow->SetLocalRotation(display->localRotation());
        shadow->SetLocalScale(display->localScale());
    }

private:
    engine::Routine CheckAnimatorPlaystate() {
        co_await engine::WaitWhile{[this] { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1; }};
        OnEnd_();
    }

    engine::RoutineHandle _checkCroutine;
    float _time = 0;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Node> shadowObject;
};

#define VZ_SLOPE_B_SCENE(Class, SHADOW)                                  \
    class Class : public SlopeBAnimatedScene<slope_b::Shadow::SHADOW> { \
        VZ_BEHAVIOUR(Class)                                              \
    };

VZ_SLOPE_B_SCENE(SlopeB_1_1SceneController, GivenDisplay)
VZ_SLOPE_B_SCENE(SlopeB_2_1SceneController, GivenDisplay)
VZ_SLOPE_B_SCENE(SlopeB_3_1SceneController, OddDisplayOfPair)
VZ_SLOPE_B_SCENE(SlopeB_5_1SceneController, OddDisplayOfPair)
VZ_SLOPE_B_SCENE(SlopeB_7_1SceneController, OddDisplayOfPair)

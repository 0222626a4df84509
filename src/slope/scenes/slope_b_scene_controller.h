#pragma once
// Group B: scenes that lay only their shadow onto the display. The base plays
// and stops the particle systems (without their children); the subclasses add
// the animation whose end raises OnEnd, the sound, and the shadow placement.
#include "platform/media/particles/particle_system.h"
#include "slope/scenes/a_slope_scene_controller.h"
#include "slope/scenes/animated_scene.h"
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
class SlopeBAnimatedScene : public AnimatedScene<SlopeBSceneController> {
  public:
    void Play(int displayId_) override {
        SlopeBSceneController::Play(displayId_);
        StartAnimation();
        audioSource->Play();
    }

    void Stop() override {
        StopAnimation();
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
        const int t =
            SHADOW == slope_b::Shadow::OddDisplayOfPair ? OddDisplayOfPair(displayId_) : displayId_;
        SlopeDisplayReference* displays = SlopeDisplayReference::Instance();
        if (!displays) engine::ThrowMissingReference("SlopeDisplayReference", {});
        engine::Node* display = displays->DisplayAt(t);
        engine::Node* shadow = shadowObject.Checked();
        shadow->SetLocalPosition(display->localPosition());
        shadow->SetLocalRotation(display->localRotation());
        shadow->SetLocalScale(display->localScale());
    }

  private:
    engine::Ref<engine::Node> shadowObject;
};

#define VZ_SLOPE_B_SCENE(Class, SHADOW)                                 \
    class Class : public SlopeBAnimatedScene<slope_b::Shadow::SHADOW> { \
        VZ_BEHAVIOUR(Class)                                             \
    };

VZ_SLOPE_B_SCENE(SlopeB_1_1SceneController, GivenDisplay)
VZ_SLOPE_B_SCENE(SlopeB_2_1SceneController, GivenDisplay)
VZ_SLOPE_B_SCENE(SlopeB_3_1SceneController, OddDisplayOfPair)
VZ_SLOPE_B_SCENE(SlopeB_5_1SceneController, OddDisplayOfPair)
VZ_SLOPE_B_SCENE(SlopeB_7_1SceneController, OddDisplayOfPair)

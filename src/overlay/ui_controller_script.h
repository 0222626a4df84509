#pragma once
// The onboarding overlay: intro pages over the camera picture that the user taps
// through, each change a fade of the pages' opacity, and the hand-over to AR
// that the slope controller asks for when content first comes up. Pages are
// nodes with a UI image; the overlay shows and hides them only through the alpha
// of that image's colour and reads those alphas back for its decisions (exactly
// 1: fully shown, exactly 0: hidden).
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/routine/routine.h"
#include "platform/ui/image.h"

class UIcontrollerScript : public engine::Behaviour {
    VZ_BEHAVIOUR(UIcontrollerScript)
  public:
    using NodeRef = engine::Ref<engine::Node>;

    // Page number: 2, 3.1, 3.2, 3.3, 4, or 5 after the hand-over. Tests of it are
    // exact comparisons with these single-precision constants.
    float UIsceneNo = 0;
    // The one duration of every fade, delayed fade-in, closed gate and hand-over.
    float SceneChangeTime = 0;
    NodeRef twoUI;
    NodeRef threeOneUI;
    NodeRef threeTwoUI;
    NodeRef threeThreeUI;
    NodeRef fourUI;
    NodeRef bg;
    NodeRef Button;
    // The tap gate: taps and presses of Button count only while it is true.
    bool InmutGetMouseButtonDown = false;
    NodeRef spriteanimation0301;
    engine::Ref<engine::Animator> spriteanimation0301Animator;
    NodeRef spriteanimation0302;
    engine::Ref<engine::Animator> spriteanimation0302Animator;
    NodeRef spriteanimation0303;
    engine::Ref<engine::Animator> spriteanimation0303Animator;

    void Start() override;
    void Update() override;

    // Starts the hand-over routine and returns at once; every call starts one more.
    void ActiveARIEnumeratorParent();
    void ActiveAR();
    void fourUIButon();
    void SceneFive();

    void TwoUIFadeIn();
    void TwoUIFadeOut();
    void ThreeOneUIFadeIn();
    void ThreeOneUIFadeOut();
    void ThreeTwoUIFadeIn();
    void ThreeTwoUIFadeOut();
    void ThreeThreeUIFadeIn();
    void ThreeThreeUIFadeOut();
    void FourUIFadeIn();
    void FourUIFadeOut();
    void BgUIFadeIn();
    void BgUIFadeOut();

    void TwoUISetValue(float value);
    void ThreeOneUISetValue(float value);
    void ThreeTwoUISetValue(float value);
    void ThreeThreeUISetValue(float value);
    void FourUISetValue(float value);
    void BgUISetValue(float value);

    void Describe(engine::FieldVisitor& v) override;
    void DescribeHandlers(engine::HandlerList& h) override;

  private:
    engine::Routine twoUIFadeIn();
    engine::Routine threeOneUIFadeIn();
    engine::Routine threeTwoUIFadeIn();
    engine::Routine threeThreeUIFadeIn();
    engine::Routine bgUIFadeIn();
    engine::Routine InmutGetMouseButtonDownTrue();
    engine::Routine ActiveARIEnumerator();

    using Setter = void (UIcontrollerScript::*)(float);
    void Fade(float from, float to, Setter setter);
    void CloseTapGate(float pageNumber);
    void TextAnimation(NodeRef& image, NodeRef& page, engine::Ref<engine::Animator>& animator,
                       const char* state);
    static engine::UIImage* ImageOf(const NodeRef& node);
    static float Alpha(const NodeRef& node) { return ImageOf(node)->color.a; }
    static void SetAlpha(const NodeRef& node, float value) {
        ImageOf(node)->color = {1, 1, 1, value};
    }
};

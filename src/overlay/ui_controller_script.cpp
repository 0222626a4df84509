/*
 * Steps an overlay through its pages on taps by fading image alphas, and hands over to AR on
 * request. Update reads the page number and the tap gate; an accepted tap starts the fades, stores
 * the next page number and closes the gate, which a routine opens again after SceneChangeTime. The
 * same duration drives the fades and the delayed fade-ins, so a new page begins to appear as the
 * old one has gone. ActiveAR, SceneFive and the button test alphas as well as the page number, so
 * the two together form the overlay's state.
 */
#include "overlay/ui_controller_script.h"

#include "platform/input/input.h"
#include "platform/routine/routine_runner.h"
#include "platform/tween/tween.h"

using engine::Routine;
using engine::WaitForSeconds;

namespace {
// UIsceneNo is only ever assigned from these constants in the page changes, which is what makes
// the == tests dependable. They must stay floats: 3.1f is not equal to the double 3.1.
constexpr float PAGE_TWO = 2.0f;
constexpr float PAGE_THREE_ONE = 3.1f;
constexpr float PAGE_THREE_TWO = 3.2f;
constexpr float PAGE_THREE_THREE = 3.3f;
constexpr float PAGE_FOUR = 4.0f;
constexpr float PAGE_AR = 5.0f;
}  // namespace

// Throws with the node's path instead of returning null, so callers use the result without a test.
engine::UIImage* UIcontrollerScript::ImageOf(const NodeRef& node) {
    engine::UIImage* image = node->GetComponent<engine::UIImage>();
    if (!image)
        throw engine::MissingReferenceError("missing reference: '" + node->Path() +
                                            "' has no UIImage");
    return image;
}

void UIcontrollerScript::Start() {
    // Replaces whatever value the field was authored with, as does the gate's assignment below.
    UIsceneNo = PAGE_TWO;
    TwoUIFadeIn();
    BgUIFadeIn();
    InmutGetMouseButtonDown = true;
}

void UIcontrollerScript::Update() {
    // Text animations first, and always (also during the splash screen).
    TextAnimation(spriteanimation0301, threeOneUI, spriteanimation0301Animator,
                  "txt2_trim_Animation");
    TextAnimation(spriteanimation0302, threeTwoUI, spriteanimation0302Animator,
                  "txt3_trim_Animation");
    TextAnimation(spriteanimation0303, threeThreeUI, spriteanimation0303Animator,
                  "txt4_trim_Animation");

    // Until the splash screen has finished, taps are not read and Button keeps its state.
    if (!engine::SplashScreen::isFinished()) return;
    // Depends on the alpha alone, so Button also appears when SceneFive brings page 4 back under
    // page number 5. It needs a fade to deliver exactly 1 as its last value.
    Button->SetActive(Alpha(fourUI) == 1.0f);
    // A tap made while the gate is closed is dropped, not kept for later.
    if (!InmutGetMouseButtonDown) return;

    const bool tap = engine::Input::GetMouseButtonDown(0);
    // Each test reads the page number afresh; a tap only moves it to a value
    // tested earlier, so one tap moves on by one page at most.
    if (UIsceneNo == PAGE_FOUR) return;
    if (UIsceneNo == PAGE_THREE_THREE) {
        threeThreeUI->SetActive(true);
        if (tap) {
            ThreeThreeUIFadeOut();
            BgUIFadeOut();
            // Page 4 fades in at once, across the fading page and background; the other page
            // changes wait until the old page is gone.
            FourUIFadeIn();
            CloseTapGate(PAGE_FOUR);
        }
    }
    if (UIsceneNo == PAGE_THREE_TWO) {
        threeTwoUI->SetActive(true);
        if (tap) {
            ThreeTwoUIFadeOut();
            StartCoroutine(this, threeThreeUIFadeIn());
            CloseTapGate(PAGE_THREE_THREE);
        }
    }
    if (UIsceneNo == PAGE_THREE_ONE) {
        threeOneUI->SetActive(true);
        if (tap) {
            ThreeOneUIFadeOut();
            StartCoroutine(this, threeTwoUIFadeIn());
            CloseTapGate(PAGE_THREE_TWO);
        }
    }
    // The pages are tested from last to first. Were this block placed above the one for 3.1, a
    // single tap would set 3.1 here and then be counted again there, skipping a page.
    if (UIsceneNo == PAGE_TWO) {
        twoUI->SetActive(true);
        if (tap) {
            TwoUIFadeOut();
            StartCoroutine(this, threeOneUIFadeIn());
            CloseTapGate(PAGE_THREE_ONE);
        }
    }
}

void UIcontrollerScript::TextAnimation(NodeRef& image, NodeRef& page,
                                       engine::Ref<engine::Animator>& animator, const char* state) {
    engine::UIImage* text = ImageOf(image);
    // Takes over the page's colour, alpha included, so the text fades with its page. At alpha 1
    // its animation plays, at 0 it waits, and in between, say at 0.4, the animator is left in the
    // state it has.
    text->color = ImageOf(page)->color;
    // A request for the state already playing does not restart it.
    if (text->color.a == 1.0f) animator->Play(state);
    if (text->color.a == 0.0f) animator->Play("Wait State");
}

// The page number changes at once, while the fades are still to run; the closed gate is what keeps
// a second tap from acting on it. With SceneChangeTime at 0.5, a tap at 0 s on page 2 gives number
// 3.1 immediately and opens the gate again at about 0.5 s.
void UIcontrollerScript::CloseTapGate(float pageNumber) {
    InmutGetMouseButtonDown = false;
    UIsceneNo = pageNumber;
    StartCoroutine(this, InmutGetMouseButtonDownTrue());
}

void UIcontrollerScript::ActiveARIEnumeratorParent() {
    StartCoroutine(this, ActiveARIEnumerator());
}

// No test in Update matches page number 5, so from then on taps turn no pages. If no page stands
// at exactly 1, nothing happens and the number stays as it was.
void UIcontrollerScript::ActiveAR() {
    // Each fully shown page fades out; a page in the middle of a fade is left alone.
    if (Alpha(twoUI) == 1.0f) {
        TwoUIFadeOut();
        BgUIFadeOut();
        UIsceneNo = PAGE_AR;
    }
    if (Alpha(threeOneUI) == 1.0f) {
        ThreeOneUIFadeOut();
        BgUIFadeOut();
        UIsceneNo = PAGE_AR;
    }
    if (Alpha(threeTwoUI) == 1.0f) {
        ThreeTwoUIFadeOut();
        BgUIFadeOut();
        UIsceneNo = PAGE_AR;
    }
    if (Alpha(threeThreeUI) == 1.0f) {
        ThreeThreeUIFadeOut();
        BgUIFadeOut();
        UIsceneNo = PAGE_AR;
    }
    if (Alpha(fourUI) == 1.0f) {
        FourUIFadeOut();  // the background is already hidden on page 4
        UIsceneNo = PAGE_AR;
    }
}

void UIcontrollerScript::SceneFive() {
    // The alpha test makes repeated calls harmless: once the fade has lifted page 4 above 0, a
    // further call does not restart it.
    if (UIsceneNo == PAGE_AR && Alpha(fourUI) == 0.0f) FourUIFadeIn();
}

void UIcontrollerScript::fourUIButon() {
    // The gate also covers the button, so a second press during the change does not start the
    // fades twice. The way back to page 2 is the same from page 4 and from page 5.
    if (!InmutGetMouseButtonDown) return;
    FourUIFadeOut();
    StartCoroutine(this, twoUIFadeIn());
    StartCoroutine(this, bgUIFadeIn());
    CloseTapGate(PAGE_TWO);
}

// ----- fades: a tween on this node from a fixed start, ease-out exponential

void UIcontrollerScript::Fade(float from, float to, Setter setter) {
    // Does not cancel earlier tweens on the node: a page and the background usually fade together
    // on it, and a cancel would stop the first as the second starts.
    engine::Tween::Value(node(), from, to, SceneChangeTime)
        .SetEase(engine::Ease::OutExpo)
        .OnUpdate([this, setter](float v) { (this->*setter)(v); });
}

void UIcontrollerScript::TwoUIFadeIn() {
    Fade(0, 1, &UIcontrollerScript::TwoUISetValue);
}
void UIcontrollerScript::TwoUIFadeOut() {
    Fade(1, 0, &UIcontrollerScript::TwoUISetValue);
}
void UIcontrollerScript::ThreeOneUIFadeIn() {
    Fade(0, 1, &UIcontrollerScript::ThreeOneUISetValue);
}
void UIcontrollerScript::ThreeOneUIFadeOut() {
    Fade(1, 0, &UIcontrollerScript::ThreeOneUISetValue);
}
void UIcontrollerScript::ThreeTwoUIFadeIn() {
    Fade(0, 1, &UIcontrollerScript::ThreeTwoUISetValue);
}
void UIcontrollerScript::ThreeTwoUIFadeOut() {
    Fade(1, 0, &UIcontrollerScript::ThreeTwoUISetValue);
}
void UIcontrollerScript::ThreeThreeUIFadeIn() {
    Fade(0, 1, &UIcontrollerScript::ThreeThreeUISetValue);
}
void UIcontrollerScript::ThreeThreeUIFadeOut() {
    Fade(1, 0, &UIcontrollerScript::ThreeThreeUISetValue);
}
void UIcontrollerScript::FourUIFadeIn() {
    Fade(0, 1, &UIcontrollerScript::FourUISetValue);
}
void UIcontrollerScript::FourUIFadeOut() {
    Fade(1, 0, &UIcontrollerScript::FourUISetValue);
}
void UIcontrollerScript::BgUIFadeIn() {
    Fade(0, 1, &UIcontrollerScript::BgUISetValue);
}
void UIcontrollerScript::BgUIFadeOut() {
    Fade(1, 0, &UIcontrollerScript::BgUISetValue);
}

// Each setter writes white with the given alpha, so a tint authored on the image is lost at the
// first fade step.
void UIcontrollerScript::TwoUISetValue(float v) {
    SetAlpha(twoUI, v);
}
void UIcontrollerScript::ThreeOneUISetValue(float v) {
    SetAlpha(threeOneUI, v);
}
void UIcontrollerScript::ThreeTwoUISetValue(float v) {
    SetAlpha(threeTwoUI, v);
}
void UIcontrollerScript::ThreeThreeUISetValue(float v) {
    SetAlpha(threeThreeUI, v);
}
void UIcontrollerScript::FourUISetValue(float v) {
    SetAlpha(fourUI, v);
}
void UIcontrollerScript::BgUISetValue(float v) {
    SetAlpha(bg, v);
}

// ----- routines

Routine UIcontrollerScript::twoUIFadeIn() {
    // Waits out the fade-out that was started along with this routine; the other delayed fade-ins
    // do the same.
    co_await WaitForSeconds{SceneChangeTime};
    TwoUIFadeIn();
}
Routine UIcontrollerScript::threeOneUIFadeIn() {
    co_await WaitForSeconds{SceneChangeTime};
    ThreeOneUIFadeIn();
}
Routine UIcontrollerScript::threeTwoUIFadeIn() {
    co_await WaitForSeconds{SceneChangeTime};
    ThreeTwoUIFadeIn();
}
Routine UIcontrollerScript::threeThreeUIFadeIn() {
    co_await WaitForSeconds{SceneChangeTime};
    ThreeThreeUIFadeIn();
}
Routine UIcontrollerScript::bgUIFadeIn() {
    co_await WaitForSeconds{SceneChangeTime};
    BgUIFadeIn();
}
Routine UIcontrollerScript::InmutGetMouseButtonDownTrue() {
    co_await WaitForSeconds{SceneChangeTime};
    InmutGetMouseButtonDown = true;
}
Routine UIcontrollerScript::ActiveARIEnumerator() {
    co_await WaitForSeconds{SceneChangeTime};
    // The alphas are read after the wait, so the hand-over acts on the page shown then, not on the
    // one shown when it was requested.
    ActiveAR();
}

void UIcontrollerScript::Describe(engine::FieldVisitor& v) {
    v.Field("UIsceneNo", UIsceneNo);
    v.Field("SceneChangeTime", SceneChangeTime);
    v.Field("twoUI", twoUI);
    v.Field("threeOneUI", threeOneUI);
    v.Field("threeTwoUI", threeTwoUI);
    v.Field("threeThreeUI", threeThreeUI);
    v.Field("fourUI", fourUI);
    v.Field("bg", bg);
    v.Field("Button", Button);
    v.Field("InmutGetMouseButtonDown", InmutGetMouseButtonDown);
    v.Field("spriteanimation0301", spriteanimation0301);
    v.Field("spriteanimation0301Animator", spriteanimation0301Animator);
    v.Field("spriteanimation0302", spriteanimation0302);
    v.Field("spriteanimation0302Animator", spriteanimation0302Animator);
    v.Field("spriteanimation0303", spriteanimation0303);
    v.Field("spriteanimation0303Animator", spriteanimation0303Animator);
}

void UIcontrollerScript::DescribeHandlers(engine::HandlerList& h) {
    // The events carry no number of use here, so the int is ignored.
    h.push_back({"fourUIButon", false, [this](int) { fourUIButon(); }});
    h.push_back({"SceneFive", false, [this](int) { SceneFive(); }});
    h.push_back({"ActiveARIEnumeratorParent", false, [this](int) { ActiveARIEnumeratorParent(); }});
}

#include "overlay/ui_controller_script.h"

#include <gtest/gtest.h>

#include "platform/anim/animator_controller.h"
#include "platform/core/splash_screen_service.h"
#include "platform/input/input_state.h"
#include "support/overlay_builder.h"
#include "support/world_fixture.h"

namespace vztest {

// The overlay with five pages, a background, a button and three text
// animations; SceneChangeTime T = 0.5 s = 15 frames.
class Overlay : public WorldTest {
  protected:
    static constexpr int T = 15;
    UIcontrollerScript* ui = nullptr;
    engine::Node *two, *threeOne, *threeTwo, *threeThree, *four, *bg, *button;
    engine::Animator* anim[3];
    bool tapNext = false;
    engine::Registration tapHook;

    engine::Node* Page(const std::string& name, bool active) {
        engine::Node* n = WorldTest::Node(name);
        n->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0};
        n->SetActive(active);
        return n;
    }
    void SetUp() override {
        engine::AnimatorController* ctl = TextAnimationController(world);
        two = Page("two", false);
        threeOne = Page("threeOne", false);
        threeTwo = Page("threeTwo", false);
        threeThree = Page("threeThree", false);
        four = Page("four", true);
        bg = Page("bg", true);
        button = WorldTest::Node("Button");
        engine::Node* texts[3];
        for (int i = 0; i < 3; ++i) {
            texts[i] = Page("text" + std::to_string(i), true);
            anim[i] = texts[i]->AddComponent<engine::Animator>();
            anim[i]->controller = ctl;
        }
        ui = WorldTest::Node("UIcontroller")->AddComponent<UIcontrollerScript>();
        ui->SceneChangeTime = T * kDt;
        ui->twoUI = two;
        ui->threeOneUI = threeOne;
        ui->threeTwoUI = threeTwo;
        ui->threeThreeUI = threeThree;
        ui->fourUI = four;
        ui->bg = bg;
        ui->Button = button;
        ui->spriteanimation0301 = texts[0];
        ui->spriteanimation0302 = texts[1];
        ui->spriteanimation0303 = texts[2];
        ui->spriteanimation0301Animator = anim[0];
        ui->spriteanimation0302Animator = anim[1];
        ui->spriteanimation0303Animator = anim[2];
        tapHook = world.AddFrameHook(engine::FramePhase::Events, [this](engine::World& w) {
            if (tapNext) engine::InputState::Of(w).PressPointer();
            tapNext = false;
        });
    }
    static float A(engine::Node* n) { return n->GetComponent<engine::UIImage>()->color.a; }
    void Tap() {
        tapNext = true;
        Frame();
    }
    // Runs the first frame and lets page 2 and the background fade in fully.
    void ShowFirstPage() { Frames(T + 1); }
    // From page 2, taps through to the page `taps` later, each fully shown.
    void TapThrough(int taps) {
        for (int i = 0; i < taps; ++i) {
            Tap();
            Frames(2 * T);
        }
    }
    std::string TextState(int i) { return anim[i]->GetCurrentAnimatorStateInfo(0).name; }
};

TEST_F(Overlay, FirstPageAndBackgroundFadeInTogether) {
    Frame();
    EXPECT_EQ(ui->UIsceneNo, 2.0f);
    EXPECT_TRUE(ui->InmutGetMouseButtonDown);
    EXPECT_EQ(A(two), 0.0f);  // a tween takes its first step in the next frame
    Frame();
    EXPECT_GT(A(two), 0.0f);
    EXPECT_EQ(A(two), A(bg));
    // With the step above this makes 1 + 13 = 14 of the 15 steps; the Frame after the check is the
    // last one.
    Frames(T - 2);
    EXPECT_LT(A(two), 1.0f);  // ease-out: close to 1 but not there before the end
    Frame();
    EXPECT_EQ(A(two), 1.0f);
    EXPECT_EQ(A(bg), 1.0f);
    EXPECT_TRUE(two->activeSelf());
    EXPECT_FALSE(button->activeSelf());
}

TEST_F(Overlay, ATapFadesOutClosesTheGateAndBringsTheNextPageAfterT) {
    ShowFirstPage();
    Tap();
    // 3.1 has no exact float value, so this check allows for rounding, while whole state numbers
    // are compared exactly.
    EXPECT_FLOAT_EQ(ui->UIsceneNo, 3.1f);
    EXPECT_FALSE(ui->InmutGetMouseButtonDown);
    Frames(T);  // the fade-out has ended, the gate opens, the next page begins
    EXPECT_EQ(A(two), 0.0f);
    EXPECT_TRUE(ui->InmutGetMouseButtonDown);
    EXPECT_EQ(A(threeOne), 0.0f);
    EXPECT_FALSE(threeOne->activeSelf());  // activated from the next frame on
    Frame();
    EXPECT_GT(A(threeOne), 0.0f);
    EXPECT_TRUE(threeOne->activeSelf());
    Frames(T);
    EXPECT_EQ(A(threeOne), 1.0f);
    Frame();
    EXPECT_EQ(TextState(0), "txt2_trim_Animation");
    EXPECT_EQ(TextState(1), "Wait State");
}

TEST_F(Overlay, TheLastTapBringsPageFourWithoutBackgroundAndTheButton) {
    ShowFirstPage();
    TapThrough(3);  // 3.1, 3.2, 3.3
    EXPECT_FLOAT_EQ(ui->UIsceneNo, 3.3f);
    Tap();
    EXPECT_EQ(ui->UIsceneNo, 4.0f);
    // Page 4 does not wait for page 3.3 to leave: both fades share these T frames, where earlier
    // pages need 2 * T.
    Frames(T);
    EXPECT_EQ(A(four), 1.0f);
    EXPECT_EQ(A(threeThree), 0.0f);
    EXPECT_EQ(A(bg), 0.0f);
    Frame();
    EXPECT_TRUE(button->activeSelf());
    Tap();  // ignored on page 4
    Frames(2 * T);
    EXPECT_EQ(ui->UIsceneNo, 4.0f);
    EXPECT_EQ(A(four), 1.0f);
}

TEST_F(Overlay, DuringTheSplashTapsDoNothingButFadesAndTextColoursRun) {
    world.context().require<engine::SplashScreenService>().finished = false;
    ShowFirstPage();
    Tap();
    Frames(2 * T);
    EXPECT_EQ(ui->UIsceneNo, 2.0f);
    EXPECT_FALSE(two->activeSelf());
    EXPECT_EQ(A(two), 1.0f);
    // Four different channel values show that the text takes over the page's whole colour, not
    // just its alpha.
    ui->threeOneUI->GetComponent<engine::UIImage>()->color = {1, 0.5f, 0.25f, 0.75f};
    Frame();
    EXPECT_EQ(ui->spriteanimation0301->GetComponent<engine::UIImage>()->color,
              (engine::Color{1, 0.5f, 0.25f, 0.75f}));
}

TEST_F(Overlay, HandOverFadesTheFullyShownPageAndTheBackground) {
    ShowFirstPage();
    TapThrough(2);  // page 3.2 fully shown
    ui->ActiveARIEnumeratorParent();
    Frames(T - 1);
    EXPECT_FLOAT_EQ(ui->UIsceneNo, 3.2f);
    Frame();  // T after the call
    EXPECT_EQ(ui->UIsceneNo, 5.0f);
    Frame();
    EXPECT_EQ(TextState(1), "txt3_trim_Animation");  // fading: no request made
    Frames(T);
    EXPECT_EQ(A(threeTwo), 0.0f);
    EXPECT_EQ(A(bg), 0.0f);
    Frame();
    EXPECT_EQ(TextState(1), "Wait State");
    Tap();  // ignored in state 5
    Frames(2 * T);
    EXPECT_EQ(ui->UIsceneNo, 5.0f);
}

TEST_F(Overlay, HandOverWhileEveryPageFadesChangesNothing) {
    ShowFirstPage();
    Tap();                            // page 2 fades out
    ui->ActiveARIEnumeratorParent();  // comes T later, when 3.1 is fading in
    // In frame T page 2 has just reached 0 and page 3.1 is still at 0. The hand-over finds no
    // fully shown page and leaves the state alone.
    Frames(T + 1);
    EXPECT_FLOAT_EQ(ui->UIsceneNo, 3.1f);
    Frames(T);
    EXPECT_EQ(A(threeOne), 1.0f);
    Tap();  // taps keep working
    EXPECT_FLOAT_EQ(ui->UIsceneNo, 3.2f);
}

TEST_F(Overlay, TwoHandOversLessThanTApartActOnce) {
    ShowFirstPage();
    ui->ActiveARIEnumeratorParent();
    Frames(5);
    ui->ActiveARIEnumeratorParent();
    // The first call acts in frame 15 and starts page 2's fade. The second comes due in frame 20,
    // when that page is only partly visible, so it does nothing.
    Frames(T);
    EXPECT_EQ(ui->UIsceneNo, 5.0f);
    Frames(T);
    EXPECT_EQ(A(two), 0.0f);
}

TEST_F(Overlay, SceneFiveAndTheButtonRestartThePages) {
    ShowFirstPage();
    ui->SceneFive();  // not in state 5: nothing
    Frames(T);
    EXPECT_EQ(A(four), 0.0f);
    ui->ActiveARIEnumeratorParent();
    Frames(2 * T + 1);
    ASSERT_EQ(ui->UIsceneNo, 5.0f);
    ui->SceneFive();
    Frames(T);
    EXPECT_EQ(A(four), 1.0f);
    EXPECT_EQ(A(bg), 0.0f);
    Frame();
    EXPECT_TRUE(button->activeSelf());
    ui->fourUIButon();
    EXPECT_EQ(ui->UIsceneNo, 2.0f);
    EXPECT_FALSE(ui->InmutGetMouseButtonDown);
    ui->fourUIButon();  // gate closed: nothing more
    Frames(2 * T);
    EXPECT_EQ(A(four), 0.0f);
    EXPECT_EQ(A(two), 1.0f);
    EXPECT_EQ(A(bg), 1.0f);
    // A second round with the same four taps reaches page 4 again, so the restart has to put both
    // the state and the gate back in order.
    TapThrough(3);
    Tap();
    EXPECT_EQ(ui->UIsceneNo, 4.0f);
}

TEST_F(Overlay, ATapRightAfterTheGateOpensHidesTheArrivingPage) {
    ShowFirstPage();
    Tap();
    Frames(T + 1);  // 3.1 has just begun to fade in; the gate is open again
    ASSERT_TRUE(ui->InmutGetMouseButtonDown);
    Tap();  // its fade-out starts from 1 while its fade-in still runs
    // Counted from the first tap, the fade-in is made in frame 15 and ends in frame 30. The second
    // tap falls in frame 17, so its fade-out ends in frame 32. The fade-out writes last, and the
    // page stays at 0.
    Frames(2 * T);
    EXPECT_EQ(A(threeOne), 0.0f);
    EXPECT_FLOAT_EQ(ui->UIsceneNo, 3.2f);
}

}  // namespace vztest

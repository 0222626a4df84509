/*
 * Builds the node tree that an overlay script works on and wires it into the script's fields, so
 * that a test can go straight to stepping the world. Nothing here runs a frame: the fields are all
 * filled before the caller's next step. The pages hang under one "Overlay" node, while the script
 * sits on a node of its own outside that tree.
 */
#pragma once
// A complete onboarding overlay on the node "UIcontroller": five pages and a
// background (UI images, all transparent), a button and three text animations.
#include "overlay/ui_controller_script.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/world.h"

namespace vztest {

// The text animations' controller: a waiting state and the three texts'.
inline engine::AnimatorController* TextAnimationController(engine::World& world) {
    auto* ctl = world.CreateObject<engine::AnimatorController>();
    ctl->AddLayer("Base")
        .AddState("Wait State")
        .AddState("txt2_trim_Animation")
        .AddState("txt3_trim_Animation")
        .AddState("txt4_trim_Animation");
    return ctl;
}

inline UIcontrollerScript* BuildOverlay(engine::World& world, float sceneChangeTime) {
    engine::AnimatorController* ctl = TextAnimationController(world);
    engine::Node* root = world.CreateNode("Overlay");
    // Also used for the text nodes below, so those carry a transparent image too.
    auto page = [&](const char* name) {
        engine::Node* n = world.CreateNode(name, root);
        n->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0};
        return n;
    };
    auto* ui = world.CreateNode("UIcontroller")->AddComponent<UIcontrollerScript>();
    ui->SceneChangeTime = sceneChangeTime;
    ui->twoUI = page("two");
    ui->threeOneUI = page("threeOne");
    ui->threeTwoUI = page("threeTwo");
    ui->threeThreeUI = page("threeThree");
    ui->fourUI = page("four");
    ui->bg = page("bg");
    ui->Button = world.CreateNode("Button", root);
    // The two arrays run in parallel: entry i of each must belong to the same text, so "text0"
    // fills spriteanimation0301 and its animator.
    engine::Ref<engine::Node>* texts[] = {&ui->spriteanimation0301, &ui->spriteanimation0302,
                                          &ui->spriteanimation0303};
    engine::Ref<engine::Animator>* anims[] = {&ui->spriteanimation0301Animator,
                                              &ui->spriteanimation0302Animator,
                                              &ui->spriteanimation0303Animator};
    for (int i = 0; i < 3; ++i) {
        engine::Node* t = page(("text" + std::to_string(i)).c_str());
        auto* a = t->AddComponent<engine::Animator>();
        // All three animators share one controller, so each knows every text's state.
        a->controller = ctl;
        *texts[i] = t;
        *anims[i] = a;
    }
    return ui;
}

}  // namespace vztest

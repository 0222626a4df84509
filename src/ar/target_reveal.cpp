/*
 * Switches a node and logs the event when the handlers Show or Hide are called, then both start
 * the same fading glitch through one tween on this behaviour's node.
 */
#include "ar/target_reveal.h"

#include "effects/post_processing_glitch_manager.h"
#include "platform/tween/tween.h"

void TargetReveal::Awake() {
    if (engine::Node* n = content.get()) n->SetActive(false);
}

void TargetReveal::Show() {
    engine::Debug::Log("target found: " + targetName);
    content->SetActive(true);
    Glitch();
}

void TargetReveal::Hide() {
    engine::Debug::Log("target lost: " + targetName);
    content->SetActive(false);
    Glitch();
}

void TargetReveal::Glitch() {
    PostProcessingGlitchManager* glitch = glitchManager.get();
    if (!glitch) return;
    // Ends a fade still running, whose completion would switch the effect off early: with 0.4 s
    // fades, a Hide 0.1 s after Show would lose its glitch after 0.3 s.
    engine::Tween::Cancel(node());
    glitch->SetEffectEnabled(true);
    glitch->SetIntensity(glitchIntensity);
    // The callbacks hold this Ref, not the raw pointer, because the manager may be destroyed
    // during the fade.
    engine::Ref<PostProcessingGlitchManager> ref = glitchManager;
    engine::Tween::Value(node(), glitchIntensity, 0.0f, glitchSeconds)
        .OnUpdate([ref](float v) {
            if (auto* g = ref.get()) g->SetIntensity(v);
        })
        .OnComplete([ref] {
            if (auto* g = ref.get()) g->SetEffectEnabled(false);
        });
}

void TargetReveal::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("content", content);
    v.Field("glitchManager", glitchManager);
    v.Field("glitchSeconds", glitchSeconds);
    v.Field("glitchIntensity", glitchIntensity);
    v.Field("targetName", targetName);
}

void TargetReveal::DescribeHandlers(engine::HandlerList& h) {
    h.push_back({"Show", false, [this](int) { Show(); }});
    h.push_back({"Hide", false, [this](int) { Hide(); }});
}

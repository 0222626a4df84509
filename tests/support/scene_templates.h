#pragma once
// Scene templates for the slope's tests: a root with the scene behaviour T, an
// animator whose "CINEMA_4D____" state lasts `seconds`, a sound, two particle
// systems (P1 with a child system, P2) and a child "Shadow", wired through the
// behaviour's described fields as a scene file would do.
#include "platform/anim/animator_controller.h"
#include "platform/core/field_list.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/media/particles/particle_system.h"
#include "slope/scenes/a_slope_scene_controller.h"

namespace vztest {

inline void SetRefField(engine::Behaviour& b, const std::string& field, engine::Object* target) {
    for (auto& f : engine::CollectFields(b))
        if (f.name == field) static_cast<engine::RefBase*>(f.member)->AssignId(target->id());
}

template <class T>
T* MakeSceneTemplate(engine::World& world, const std::string& name, float seconds = 1.0f) {
    auto* clip = world.CreateObject<engine::AnimationClip>();
    clip->length = seconds;
    auto* controller = world.CreateObject<engine::AnimatorController>();
    controller->AddLayer("Base").AddState("Idle").AddState("CINEMA_4D____", clip);
    engine::AudioClip* sound =
        engine::AudioClip::FromSamples("sound", std::vector<float>(2 * 8000, 0.0f), 1, 8000);

    engine::Node* root = world.CreateTemplateNode(name);
    auto* animator = root->AddComponent<engine::Animator>();
    animator->controller = controller;
    auto* audio = root->AddComponent<engine::AudioSource>();
    audio->clip = sound;
    engine::Node* p1 = world.CreateTemplateNode("P1", root);
    engine::Node* p1child = world.CreateTemplateNode("P1child", p1);
    engine::Node* p2 = world.CreateTemplateNode("P2", root);
    p1->AddComponent<engine::ParticleSystem>();
    p1child->AddComponent<engine::ParticleSystem>();
    p2->AddComponent<engine::ParticleSystem>();
    engine::Node* shadow = world.CreateTemplateNode("Shadow", root);
    T* scene = root->AddComponent<T>();
    for (auto& f : engine::CollectFields(*scene)) {
        if (f.name == "particles") {
            auto* list =
                static_cast<engine::CheckedList<engine::Ref<engine::ParticleSystem>>*>(f.member);
            list->Add(p1->GetComponent<engine::ParticleSystem>());
            list->Add(p2->GetComponent<engine::ParticleSystem>());
        }
    }
    SetRefField(*scene, "animator", animator);
    SetRefField(*scene, "audioSource", audio);
    SetRefField(*scene, "shadowObject", shadow);
    return scene;
}

}  // namespace vztest

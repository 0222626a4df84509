/*
 * OnEnable looks up the material and notes the clock value that Update subtracts, so each enabling
 * begins the count anew.
 */
#include "vat/set_animation_time.h"

#include "platform/core/required.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

void SetAnimationTime::OnEnable() {
    _isActive = true;
    engine::Node* target = targetSharedObject.Checked();
    auto* renderer =
        engine::Required(target->GetComponent<engine::MeshRenderer>(), target, "MeshRenderer");
    // This is the shared material, so the value reaches whatever else draws with it.
    _mat = renderer->sharedMaterial;
    _realtimeSinceStartup = engine::Time::realtimeSinceStartup();
}

void SetAnimationTime::Update() {
    // A destroyed material reads as absent: nothing is written, every frame.
    engine::Material* mat = _mat.get();
    if (!_isActive || !mat) return;
    const float now = engine::Time::realtimeSinceStartup();
    // Enabled at 100 s, the material gets (103.5 + 10) - 100 = 13.5 at 103.5 s.
    mat->SetFloat("_AnimationTime", (now + START_SECONDS) - _realtimeSinceStartup);
}

void SetAnimationTime::OnDisable() {
    _isActive = false;
}

void SetAnimationTime::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("targetSharedObject", targetSharedObject);
}

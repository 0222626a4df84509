/*
 * Resolves the authored object to its renderer's shared material in Start and hands it out through
 * instancingMat.
 */
#include "motion/vived2020_or_animation_b_manager.h"

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

void Vived2020ORAnimationBManager::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("_instancingObject", _instancingObject);
}

void Vived2020ORAnimationBManager::Start() {
    engine::Ref<engine::MeshRenderer> renderer(
        _instancingObject->GetComponent<engine::MeshRenderer>());
    _instancingMat = renderer->sharedMaterial;
}

// Has nothing to return until Start has stored the material.
engine::Material* Vived2020ORAnimationBManager::instancingMat() const {
    return _instancingMat.get();
}

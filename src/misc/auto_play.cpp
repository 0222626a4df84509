/*
 * Fetches the MeshAnimator from its own node and starts it once, at an offset settled beforehand.
 */
#include "misc/auto_play.h"

#include "platform/anim/mesh_animator.h"
#include "platform/core/required.h"

void AutoPlay::Start() {
    BodyMeshAnimator = GetComponent<engine::MeshAnimator>();
    engine::MeshAnimator* animator =
        engine::Required(BodyMeshAnimator.get(), node(), "MeshAnimator");
    // A draw advances the shared generator, so switching the flag changes the numbers later
    // callers get.
    const float offset =
        isAnimationRandomDelay ? engine::Random::Range(0.0f, MAX_DELAY_SECONDS) : 0.0f;
    animator->Play(ANIMATION_NAME, offset);
}

void AutoPlay::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("isAnimationRandomDelay", isAnimationRandomDelay);
}

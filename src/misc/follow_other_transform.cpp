/*
 * Copies the target's pose in world space, so the two nodes may have different parents.
 */
#include "misc/follow_other_transform.h"

void FollowOtherTransform::Update() {
    node()->SetPosition(target->position());
    node()->SetRotation(target->rotation());
}

void FollowOtherTransform::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("target", target);
}

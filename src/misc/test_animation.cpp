/*
 * Acts on the frame in which the key goes down, so holding it does not restart the state again and
 * again.
 */
#include "misc/test_animation.h"

#include "platform/anim/animator.h"
#include "platform/input/input.h"

void TestAnimation::Update() {
    if (engine::Input::GetKeyDown("a")) animator->Play("CINEMA_4D____", 0, 0);
}

void TestAnimation::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("animator", animator);
}

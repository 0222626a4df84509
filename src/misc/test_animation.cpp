#include "misc/test_animation.h"

#include "platform/anim/animator.h"
#include "platform/input/input.h"

void TestAnimation::Update() {
    if (!engine::Input::GetKeyDown("a")) return;
    animator->Play("CINEMA_4D____", 0, 0);
    // A tool's run is read in its log: every press says what it did.
    engine::Debug::Log("TestAnimation: key A restarts 'CINEMA_4D____' on '" +
                       animator->node()->name + "'");
}

void TestAnimation::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("animator", animator);
}

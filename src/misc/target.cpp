/*
 * Taking the target's up direction makes this node roll along with it.
 */
#include "misc/target.h"

void Target::Update() {
    node()->LookAt(_target->position(), _target->up());
}

void Target::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("_target", _target);
}

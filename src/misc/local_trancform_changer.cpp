/*
 * Rewrites the node's local position from an authored field on each update.
 */
#include "misc/local_trancform_changer.h"

void LocalTrancformChanger::Update() {
    node()->SetLocalPosition(position);
}

void LocalTrancformChanger::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("position", position);
}

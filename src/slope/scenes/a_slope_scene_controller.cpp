/*
 * Holds what slope scenes share: storing a display number, copying that display's placement onto
 * the scene's node, and reporting the end.
 */
#include "slope/scenes/a_slope_scene_controller.h"

#include "slope/slope_display_reference.h"

void ASlopeSceneController::SetDisplayId(int value) {
    _displayId = value;
    // A virtual call, so a subclass's own placement applies. The number is already stored and
    // stays changed if this throws.
    SetPoition(value);
}

void ASlopeSceneController::Play(int displayId_) {
    _displayId = displayId_;
    SetPoition(displayId_);
}

void ASlopeSceneController::Stop() {}

void ASlopeSceneController::SetPoition(int displayId_) {
    SlopeDisplayReference* displays = SlopeDisplayReference::Instance();
    if (!displays)
        throw engine::MissingReferenceError(
            "missing reference: no SlopeDisplayReference (the app is quitting)");
    engine::Node* display = displays->DisplayAt(displayId_);
    engine::Node* self = node();
    // Local values are copied, so scene and display coincide in the world only if their parents'
    // placements match.
    self->SetLocalPosition(display->localPosition());
    self->SetLocalRotation(display->localRotation());
    self->SetLocalScale(display->localScale());
}

void ASlopeSceneController::OnEnd_() {
    engine::Debug::Log("---OnEnd---");
    if (OnEnd) OnEnd.Invoke(this);
}

void ASlopeSceneController::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("sceneGroup", sceneGroup);
}

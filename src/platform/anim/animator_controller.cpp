/*
 * Answers the animator's questions about a state (how long it lasts, whether it wraps, where it
 * sits in its layer) and lets code build controllers through AddLayer and AddState.
 */
#include "platform/anim/animator_controller.h"

namespace engine {

void AnimatorControllerState::Describe(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("clip", clip);
    v.Field("speed", speed);
    v.Field("wrap", wrap);
}

float AnimatorControllerState::length() const {
    const AnimationClip* c = clip.get();
    return c ? c->length : 1.0f;
}

bool AnimatorControllerState::loop() const {
    // An explicit Loop or Once wins over the clip's flag; with Clip, a state without a clip does
    // not loop.
    if (wrap != StateWrap::Clip) return wrap == StateWrap::Loop;
    const AnimationClip* c = clip.get();
    return c && c->loop;
}

void AnimatorControllerLayer::Describe(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("states", states);
}

int AnimatorControllerLayer::FindState(const std::string& stateName) const {
    // With duplicate names the lowest index wins.
    for (size_t i = 0; i < states.size(); ++i)
        if (states.items()[i].name == stateName) return static_cast<int>(i);
    return -1;
}

AnimatorControllerLayer& AnimatorControllerLayer::AddState(std::string stateName,
                                                           AnimationClip* clip, float speed) {
    AnimatorControllerState s;
    s.name = std::move(stateName);
    s.clip = clip;
    s.speed = speed;
    states.Add(std::move(s));
    return *this;
}

void AnimatorController::Describe(FieldVisitor& v) {
    v.Field("layers", layers);
}

AnimatorControllerLayer& AnimatorController::AddLayer(std::string layerName) {
    AnimatorControllerLayer l;
    l.name = std::move(layerName);
    layers.Add(std::move(l));
    // Hands back the stored element, not the local, so that chained AddState calls fill the
    // controller itself.
    return layers.items().back();
}

}  // namespace engine

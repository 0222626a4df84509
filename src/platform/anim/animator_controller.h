#pragma once
// AnimatorController: the states an Animator can play, on layers. A layer is an
// ordered list of states; its first state is the layer's default state, which
// the animator enters when it is first enabled. A state plays a clip at a speed;
// a state without a clip lasts 1 second and moves nothing. A state wraps its
// time as its clip's `loop` says, unless its `wrap` says Loop or Once (a glTF
// animation has no loop flag of its own).
#include <string>

#include "platform/anim/animation_clip.h"
#include "platform/core/engine.h"

namespace engine {

enum class StateWrap { Clip, Loop, Once };

struct AnimatorControllerState {
    std::string name;
    Ref<AnimationClip> clip;  // may be empty
    float speed = 1;
    StateWrap wrap = StateWrap::Clip;
    void Describe(FieldVisitor& v);
    // Seconds of one cycle: the clip's length, or 1 without a clip.
    float length() const;
    bool loop() const;
};

struct AnimatorControllerLayer {
    std::string name;
    CheckedList<AnimatorControllerState> states;
    void Describe(FieldVisitor& v);
    // Index of the state with this name, or -1.
    int FindState(const std::string& stateName) const;
    AnimatorControllerLayer& AddState(std::string stateName, AnimationClip* clip = nullptr,
                                      float speed = 1);
};

class AnimatorController : public Object {
  public:
    const char* ClassName() const override { return "AnimatorController"; }
    CheckedList<AnimatorControllerLayer> layers;
    void Describe(FieldVisitor& v);
    int layerCount() const { return layers.Count(); }
    AnimatorControllerLayer& AddLayer(std::string layerName);
};

}  // namespace engine

VZ_ENUM_NAMES(engine::StateWrap, {"Clip", 0}, {"Loop", 1}, {"Once", 2});

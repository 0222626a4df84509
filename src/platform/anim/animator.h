#pragma once
// Animator: plays named states built from authored clips on layers, and moves
// nodes along the clips' transform curves. The contract the behaviours rely on:
//  - Play(state, layer = -1, normalizedTime = -inf): layer -1 is the first layer
//    holding the state; a normalizedTime of -inf means "from the start, unless that
//    state is already playing", which then goes on undisturbed; any other value
//    (re)starts the state from that normalized time. The request takes effect at
//    once: GetCurrentAnimatorStateInfo right after it reports the new state at the
//    requested time. A state that no layer (or not the given layer) holds logs the
//    warning "Animator.Play: state 'X' not found" once per name and changes
//    nothing; a layer outside the controller's layers throws OutOfRangeError.
//    Play also works on a disabled animator: the state waits for the enable;
//  - GetCurrentAnimatorStateInfo(layer).normalizedTime: time in the state divided
//    by the state's length (the clip's, or 1 s without a clip). It grows without
//    bound for looping and non-looping states alike: it passes 1 at the end of the
//    first cycle (1.5 is half way through a looping state's second cycle; a
//    non-looping state holds its last pose while the number keeps growing). A bad
//    layer throws OutOfRangeError; a layer that has entered no state yet reports
//    an empty name and time 0;
//  - when first enabled, each layer that has not been given a state enters its
//    default (first) state at time 0 (a controller assigned later: as soon as it
//    is there). Re-enabling keeps the states and times;
//  - advancing: once a frame, in the animation phase (after the per-frame steps,
//    the routines and the tweens, before rendering), every active and enabled
//    animator advances by the scaled delta time times its speed times the
//    state's speed, then poses its nodes, layer by layer (a later layer wins). A
//    Play made before the animation phase (a per-frame step, a routine, a tween's
//    completion) is first advanced and posed in that same frame;
//  - a disabled animator does not advance and does not move its nodes;
//  - without a controller an animator does nothing each frame, but Play and
//    GetCurrentAnimatorStateInfo throw MissingReferenceError.
#include <limits>
#include <set>
#include <string>

#include "platform/anim/fwd.h"
#include "platform/core/engine.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Behaviour {
    VZ_BEHAVIOUR(Animator)
  public:
    void Play(const std::string& stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // Layer -1: any layer. A layer outside the controller's throws OutOfRangeError.
    bool HasState(int layer, const std::string& stateName) const;
    float speed = 1;
    Ref<AnimatorController> controller;
    void Describe(FieldVisitor& v) override;
    // Advanced by the animation phase of the frame (after routines and tweens).
    void Advance(double dt);

    void Awake() override;
    void OnEnable() override;

  private:
    struct LayerState {
        int state = -1;
        double time = 0;
    };
    std::vector<LayerState> _layers;
    ObjectId _controllerId;  // the controller `_layers` belongs to
    bool _everEnabled = false;
    std::set<std::string> _warned;
    void Apply();
    // Matches `_layers` to the controller (a new controller starts afresh) and,
    // when `enterDefaults`, puts layers without a state into their default state.
    void SyncLayers(const AnimatorController& c, bool enterDefaults);
    [[noreturn]] void ThrowBadLayer(const AnimatorController& c, int layer) const;
};

}  // namespace engine

#pragma once
// Animator: plays named states built from authored clips on layers, and moves
// nodes along the clips' transform curves. The contract the behaviours rely on:
//  - Play(state, layer = -1, normalizedTime = -inf): layer -1 is the first layer
//    holding the state; a normalizedTime of -inf means "from the start, unless that
//    state is already playing", which then goes on undisturbed; any other value
//    (re)starts the state from that normalized time;
//  - GetCurrentAnimatorStateInfo(layer).normalizedTime: time in the state divided
//    by the clip's length; it passes 1 at the end of the first cycle (looping
//    states keep counting: 1.5 is half way through the second cycle);
//  - a disabled animator does not advance and does not move its nodes.
#include <limits>
#include <string>

#include "platform/core/engine.h"

namespace engine {

class AnimationClip;
class AnimatorController;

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
    bool HasState(int layer, const std::string& stateName) const;
    float speed = 1;
    Ref<AnimatorController> controller;
    void Describe(FieldVisitor& v) override;
    // Advanced by the animation phase of the frame (after the per-frame steps).
    void Advance(double dt);

private:
    struct LayerState {
        int state = -1;
        double time = 0;
    };
    std::vector<LayerState> _layers;
    void Apply();
};

}  // namespace engine

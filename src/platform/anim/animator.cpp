/*
 * Keeps, for each controller layer, the index of the playing state and its time in seconds, and
 * turns those into node poses. Play and the default-state rule pick the state, Advance moves the
 * times on and then poses, and GetCurrentAnimatorStateInfo reads them without changing anything.
 * The layer list mirrors the controller's, so SyncLayers has to run before it is indexed by a
 * controller layer. Times are stored unwrapped; looping or holding at the end is worked out only
 * when posing.
 */
#include "platform/anim/animator.h"

#include <cmath>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/animator_runner.h"
#include "platform/core/world.h"

namespace engine {

void Animator::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("controller", controller);
    v.Field("speed", speed);
}

void Animator::Awake() {
    AnimatorRunner::Of(*world()).Add(this);
}

void Animator::OnEnable() {
    // Set even without a controller, so that a later Play or state query can fill in default
    // states.
    _everEnabled = true;
    if (const AnimatorController* c = controller.get()) SyncLayers(*c, true);
}

void Animator::SyncLayers(const AnimatorController& c, bool enterDefaults) {
    const size_t n = c.layers.size();
    // Stored states are bare indices into one controller's lists, so a change of controller or
    // layer count drops every layer's state and time.
    if (_controllerId != c.id() || _layers.size() != n) {
        _layers.assign(n, LayerState{});
        _controllerId = c.id();
    }
    for (size_t i = 0; i < n; ++i) {
        LayerState& l = _layers[i];
        const int count = c.layers.items()[i].states.Count();
        if (l.state >= count) l = LayerState{};  // the controller lost that state
        // Only a layer still at -1 is filled, so a state requested by Play before the first enable
        // survives it.
        if (enterDefaults && l.state < 0 && count > 0) l = LayerState{0, 0.0};
    }
}

void Animator::ThrowBadLayer(const AnimatorController& c, int layer) const {
    throw OutOfRangeError("Animator on '" + node()->Path() + "': layer " + std::to_string(layer) +
                          " is out of range for a controller of " + std::to_string(c.layerCount()) +
                          " layers");
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    const AnimatorController& c = *controller;
    if (layer < -1 || layer >= c.layerCount()) ThrowBadLayer(c, layer);
    // Minus infinity is the from-start marker; plus infinity and NaN go on to the throw.
    const bool fromStartUnlessPlaying = std::isinf(normalizedTime) && normalizedTime < 0;
    if (!fromStartUnlessPlaying && !std::isfinite(normalizedTime))
        throw EngineError("Animator.Play: state '" + stateName +
                          "': the normalized time must be a number or -infinity");
    SyncLayers(c, _everEnabled);

    int l = layer, s = -1;
    if (layer >= 0) {
        s = c.layers[layer].FindState(stateName);
    } else {
        // On a hit l stays at the first layer holding the state; on a miss s is -1 and l is past
        // the end, so the return below must come before l is used.
        for (l = 0; l < c.layerCount(); ++l)
            if ((s = c.layers[l].FindState(stateName)) >= 0) break;
    }
    if (s < 0) {
        if (_warned.insert(stateName).second)
            world()->Log(LogLevel::Warning, "Animator.Play: state '" + stateName + "' not found");
        return;
    }
    LayerState& ls = _layers[static_cast<size_t>(l)];
    if (fromStartUnlessPlaying) {
        if (ls.state == s) return;
        ls = LayerState{s, 0.0};
        return;
    }
    // Normalized time counts cycles: 1.5 in a state of 2 s is stored as 3 s, which poses at 1 s
    // when looping and at 2 s otherwise.
    ls = LayerState{s, double(normalizedTime) * c.layers[l].states[s].length()};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const AnimatorController& c = *controller;
    if (layer < 0 || layer >= c.layerCount()) ThrowBadLayer(c, layer);
    AnimatorStateInfo info;
    const auto& states = c.layers[layer].states;
    // What SyncLayers would make of this layer, without changing anything.
    LayerState ls;
    if (_controllerId == c.id() && static_cast<size_t>(layer) < _layers.size())
        ls = _layers[static_cast<size_t>(layer)];
    if (ls.state >= states.Count()) ls = LayerState{};
    if (ls.state < 0 && _everEnabled && !states.empty()) ls = LayerState{0, 0.0};
    if (ls.state < 0) return info;
    const AnimatorControllerState& st = states[ls.state];
    info.name = st.name;
    info.length = st.length();
    info.loop = st.loop();
    // A clip of length 0 is over as soon as it starts.
    info.normalizedTime = info.length > 0 ? static_cast<float>(ls.time / info.length) : 1.0f;
    return info;
}

bool Animator::HasState(int layer, const std::string& stateName) const {
    const AnimatorController& c = *controller;
    if (layer < -1 || layer >= c.layerCount()) ThrowBadLayer(c, layer);
    if (layer >= 0) return c.layers[layer].FindState(stateName) >= 0;
    for (const AnimatorControllerLayer& l : c.layers)
        if (l.FindState(stateName) >= 0) return true;
    return false;
}

void Animator::Advance(double dt) {
    const AnimatorController* c = controller.get();
    if (!c) return;
    SyncLayers(*c, true);
    for (size_t i = 0; i < _layers.size(); ++i) {
        LayerState& ls = _layers[i];
        if (ls.state < 0) continue;
        // Left unwrapped so that normalizedTime can pass 1. A negative product of speeds runs the
        // time backwards, even below 0.
        ls.time +=
            dt * speed * c->layers.items()[i].states.items()[static_cast<size_t>(ls.state)].speed;
    }
    Apply();
}

void Animator::Apply() {
    const AnimatorController* c = controller.get();
    if (!c) return;
    for (size_t i = 0; i < _layers.size(); ++i) {
        const LayerState& ls = _layers[i];
        if (ls.state < 0) continue;
        const AnimatorControllerState& st =
            c->layers.items()[i].states.items()[static_cast<size_t>(ls.state)];
        const AnimationClip* clip = st.clip.get();
        if (!clip) continue;
        const double len = clip->length;
        double t = ls.time;
        // fmod by a zero length would give NaN.
        if (len <= 0) {
            t = 0;
        } else if (st.loop()) {
            // fmod keeps the sign of the time: -0.5 s in a 2 s clip stays -0.5, and adding the
            // length makes it 1.5.
            t = std::fmod(t, len);
            if (t < 0) t += len;
        } else {
            t = std::clamp(t, 0.0, len);
        }
        clip->Apply(node(), static_cast<float>(t));
        // Posing may switch this animator's own node off: stop there.
        if (!isActiveAndEnabled()) return;
    }
}

}  // namespace engine

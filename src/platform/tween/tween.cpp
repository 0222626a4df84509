/*
 * Advances a World's float tweens from the system that the constructor registers. Value appends a
 * state and returns a builder that writes straight into it, so ease and callbacks are set before
 * the first step. Cancelling only raises a flag: Step skips flagged states and erases them after
 * its loop, so cancelling from a callback does not shift the entries being walked.
 */
#include "platform/tween/tween.h"

#include <algorithm>

#include "platform/core/world.h"

namespace engine {

TweenRunner& TweenRunner::Install(World& world) {
    return world.context().install<TweenRunner>(world);
}

TweenRunner& TweenRunner::Of(World& world) {
    return world.context().require<TweenRunner>();
}

TweenRunner::TweenRunner(World& world)
    : _world(world),
      _system(
          world.systems().Add(FramePhase::Routines, ORDER,
                              [this](World& w) { Step(w.time().deltaTime, w.time().frameCount); })),
      _listener(world.AddDestroyListener(*this)) {}

TweenBuilder TweenRunner::Value(Node* owner, float from, float to, double duration) {
    auto s = std::make_unique<TweenState>();
    // Ids start at 1, since 0 marks an empty TweenHandle.
    s->id = ++_nextId;
    s->owner = owner ? owner->id() : ObjectId{};
    s->from = from;
    s->to = to;
    s->duration = duration;
    s->startFrame = _world.time().frameCount;
    _tweens.push_back(std::move(s));
    // The builder's reference survives growth of the vector, because each state has its own heap
    // allocation.
    return TweenBuilder(*_tweens.back());
}

void TweenRunner::Cancel(TweenHandle h) {
    for (auto& t : _tweens)
        if (t->id == h.id) t->cancelled = true;
}

void TweenRunner::CancelOwner(ObjectId owner) {
    for (auto& t : _tweens)
        if (t->owner == owner) t->cancelled = true;
}

bool TweenRunner::IsTweening(ObjectId owner) const {
    return std::any_of(_tweens.begin(), _tweens.end(),
                       [&](const auto& t) { return !t->cancelled && t->owner == owner; });
}

bool TweenRunner::IsActive(TweenHandle h) const {
    return h && std::any_of(_tweens.begin(), _tweens.end(),
                            [&](const auto& t) { return !t->cancelled && t->id == h.id; });
}

void TweenRunner::Step(double scaledDelta, uint64_t frame) {
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        TweenState& t = *_tweens[i];
        // A tween made in frame 10 takes its first step in frame 11.
        if (t.cancelled || t.startFrame >= frame) continue;
        Object* owner = ResolveObject(t.owner);
        if (!t.owner.IsEmpty() && !owner) {  // the owner is gone: the tween ends with it
            t.cancelled = true;
            continue;
        }
        t.elapsed += scaledDelta;
        // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly under 1. A duration
        // of 0 is last at once, so the division below is not reached.
        const bool last = t.elapsed >= t.duration - 1e-6;
        // OutExpo gives only about 0.999 at p = 1, so the last value comes from `to` and not from
        // the curve.
        float value = t.to;
        if (!last) {
            double p = t.elapsed / t.duration;
            value = static_cast<float>(t.from + (double(t.to) - t.from) * EaseValue(t.ease, p));
        }
        if (t.onUpdate) _world.Guard(owner, "tween", [&] { t.onUpdate(value); });
        if (last) {
            // Flagged before the completion callback runs, so IsActive is already false for this
            // tween inside it.
            t.cancelled = true;
            // Copy: the callback may start tweens, which grows the list.
            if (auto done = std::move(t.onComplete)) _world.Guard(owner, "tween completion", done);
        }
    }
    std::erase_if(_tweens, [](const auto& t) { return t->cancelled; });
}

TweenBuilder Tween::Value(Node* owner, float from, float to, double duration) {
    return TweenRunner::Of(World::Require()).Value(owner, from, to, duration);
}
void Tween::Cancel(Node* owner) {
    if (owner) TweenRunner::Of(World::Require()).CancelOwner(owner->id());
}
void Tween::Cancel(TweenHandle h) {
    TweenRunner::Of(World::Require()).Cancel(h);
}
bool Tween::IsActive(TweenHandle h) {
    return TweenRunner::Of(World::Require()).IsActive(h);
}
bool Tween::IsTweening(Node* owner) {
    return owner && TweenRunner::Of(World::Require()).IsTweening(owner->id());
}

}  // namespace engine

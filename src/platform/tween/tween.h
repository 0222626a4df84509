#pragma once
// Value tweens: a float from `from` to `to` over a duration with an ease. The
// setter is called at each step, the last step delivers exactly `to`, then the
// completion callback runs. Tweens belong to an owner node and can be cancelled
// together; they end with it. A World's tweens are run by its TweenRunner, one
// system of the routine phase after the routines, installed by the program
// that makes the World (see services/standard_services.h).
//
//     Tween::Value(node, 0.5f, 1.0f, 0.1).SetEase(Ease::InOutSine)
//         .OnUpdate([&](float v) { glitch->SetIntensity(v); })
//         .OnComplete([&] { Swap(); });
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/destroy_listener.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registration.h"
#include "platform/tween/ease.h"

namespace engine {

class Node;
class World;

struct TweenHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

struct TweenState {
    uint64_t id = 0;
    ObjectId owner;
    float from = 0, to = 0;
    double duration = 0, elapsed = 0;
    Ease ease = Ease::Linear;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
    uint64_t startFrame = 0;
    bool cancelled = false;
};

// A fluent view of one tween, valid while the call chain that made it lasts.
class TweenBuilder {
  public:
    explicit TweenBuilder(TweenState& s) : _s(s) {}
    TweenBuilder& SetEase(Ease e) { return _s.ease = e, *this; }
    TweenBuilder& OnUpdate(std::function<void(float)> f) {
        return _s.onUpdate = std::move(f), *this;
    }
    TweenBuilder& OnComplete(std::function<void()> f) {
        return _s.onComplete = std::move(f), *this;
    }
    TweenHandle handle() const { return {_s.id}; }
    operator TweenHandle() const { return handle(); }

  private:
    TweenState& _s;
};

class TweenRunner final : public DestroyListener {
  public:
    static constexpr int ORDER = 200;
    // Makes the World's runner and registers its system; returns the one there
    // is when called again.
    static TweenRunner& Install(World& world);
    // The World's runner; an EngineError when none is installed.
    static TweenRunner& Of(World& world);

    explicit TweenRunner(World& world);
    TweenBuilder Value(Node* owner, float from, float to, double duration);
    void Cancel(TweenHandle h);
    void CancelOwner(ObjectId owner);
    bool IsTweening(ObjectId owner) const;
    // Whether the tween is still to take a step (not finished, not cancelled).
    bool IsActive(TweenHandle h) const;
    // The tween phase: each tween started before this frame takes one step.
    void Step(double scaledDelta, uint64_t frame);
    size_t Count() const { return _tweens.size(); }
    void Clear() { _tweens.clear(); }

    void OnDestroyed(ObjectId id) override { CancelOwner(id); }
    void OnWorldEnd() override { Clear(); }

  private:
    World& _world;
    std::vector<std::unique_ptr<TweenState>> _tweens;
    uint64_t _nextId = 0;
    Registration _system;
    Registration _listener;
};

// Facade on the World that runs on this thread.
struct Tween {
    static TweenBuilder Value(Node* owner, float from, float to, double duration);
    static void Cancel(Node* owner);
    static void Cancel(TweenHandle h);
    static bool IsTweening(Node* owner);
    static bool IsActive(TweenHandle h);
};

}  // namespace engine

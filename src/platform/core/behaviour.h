#pragma once
// A behaviour: a component on a node that the World calls at fixed moments of
// each frame. Subclasses override the lifecycle moments they need, list their
// authored settings in Describe and their public handlers in DescribeHandlers,
// and declare themselves with VZ_BEHAVIOUR so that scene files and cloning can
// make them by class name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/node.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace engine {

class RenderTexture;
class Texture;

// A public handler that authored events may call, with or without an int argument.
struct Handler {
    std::string name;
    bool takesInt = false;
    std::function<void(int)> call;
};
using HandlerList = std::vector<Handler>;

class Behaviour : public Object {
  public:
    const char* ClassName() const override { return "Behaviour"; }

    // The node this behaviour sits on; valid for the behaviour's whole life, also
    // in OnDestroy after a Destroy has made Refs to both test false.
    Node* node() const {
        if (!_nodePtr) ThrowMissingReference("Node", {});
        return _nodePtr;
    }
    Ref<Node> nodeRef() const { return _node; }
    // The node's transform values are on Node itself; `transform()` reads like
    // the behaviours' own code.
    Node* transform() const { return node(); }

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return _activeAndEnabled; }

    // Sort key of the per-frame steps: lower runs first; ties keep creation order.
    virtual int ExecutionOrder() const { return 0; }

    // Lifecycle moments. Awake runs once, when the node is first active in a loaded
    // scene; Start runs once, before the behaviour's first frame step.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}  // only with `_wantsFixedUpdate`
    // Camera image pass: draw `source` into `destination` (the picture to show).
    // Only behaviours that set `wantsImagePass` in their constructor receive it.
    virtual void OnRenderImage(Texture* source, RenderTexture* destination);
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    virtual void Describe(FieldVisitor&) {}
    virtual void DescribeHandlers(HandlerList&) {}

    // Component lookup on this behaviour's node.
    template <class T>
    T* GetComponent() const {
        return node()->GetComponent<T>();
    }

    bool wantsImagePass() const { return _wantsImagePass; }
    bool wantsGui() const { return _wantsGui; }

  protected:
    // Set in a constructor to receive the camera image pass / the GUI moment.
    bool _wantsImagePass = false;
    bool _wantsGui = false;
    // Set in a constructor to receive FixedUpdate (kept off the hot path otherwise).
    bool _wantsFixedUpdate = false;

  private:
    friend class World;
    Ref<Node> _node;
    Node* _nodePtr = nullptr;
    int _order = 0;
    bool _enabled = true;
    bool _activeAndEnabled = false;
    bool _awoken = false;
    bool _started = false;
    bool _startQueued = false;
    uint64_t _sequence = 0;  // creation order, the tie-breaker of ExecutionOrder
};

// ----- Node's component templates, which need Behaviour complete.

// Gives `behaviour` to the node's World and attaches it (what World::AddComponent
// does, reachable without the World's header); throws MissingReferenceError for
// a destroyed node.
void AttachComponent(Node* node, std::unique_ptr<Behaviour> behaviour);

template <class T, class... Args>
T* Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    AttachComponent(this, std::move(owned));
    return raw;
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& c : _children)
        if (Node* n = c.get())
            if (T* t = n->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !_activeInHierarchy) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (const auto& c : _children)
        if (Node* n = c.get())
            for (T* t : n->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

}  // namespace engine

// Inside the class body: the class name the engine reports and looks up.
#define VZ_BEHAVIOUR(Class)                  \
  public:                                    \
    const char* ClassName() const override { \
        return #Class;                       \
    }

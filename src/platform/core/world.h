#pragma once
// The World: the registry of objects, the scenes, and the frame loop that calls
// the behaviours. Facades (Time, Random, Debug, Tween, Application, ...) reach
// the World that runs on this thread; making a World makes it the current one.
//
// Frame phases, in order: tracking and input events, before-first-frame calls,
// physics steps, the per-frame steps, animation, routines, tweens, rendering,
// end-of-frame destruction.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/node.h"
#include "platform/core/random_generator.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/time_state.h"
#include "platform/routine/scheduler.h"
#include "platform/tween/tween.h"

namespace engine {

enum class FramePhase { Events, AfterUpdate, Render, EndOfFrame };

struct WorldOptions {
    uint32_t seed = 0;
    std::string firstSceneName = "Main";
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The World running on this thread, or nullptr.
    static World* Current();
    // Like Current, but throws EngineError when there is none.
    static World& Require();
    // Changes with every World made; values cached per World compare against it.
    static uint64_t CurrentSerial();
    uint64_t serial() const { return _serial; }

    // ----- objects
    Node* CreateNode(std::string name, Node* parent = nullptr);
    Node* CreateNodeInScene(std::string name, Scene* scene);
    // A node in the template store: its behaviours never run; clones of it do.
    Node* CreateTemplateNode(std::string name, Node* parent = nullptr);
    template <class T, class... Args>
    T* AddComponent(Node* node, Args&&... args);
    // By class name, for scene files; nullptr for an unknown class.
    Behaviour* AddComponentByName(Node* node, const std::string& className);
    // Assets and other objects that are not nodes or behaviours.
    template <class T, class... Args>
    T* CreateObject(Args&&... args);
    // Deferred: Refs to the object (and a node's subtree) test false at once, the
    // memory stays until the end of the frame, OnDisable/OnDestroy run then.
    void Destroy(Object* object);
    Object* Resolve(ObjectId id) const { return _registry.Resolve(id); }
    size_t ObjectCount() const { return _registry.Count(); }

    // ----- finding
    // The first active node with this name in the loaded scenes.
    Node* FindNode(std::string_view name) const;
    // Behaviours of class T on active nodes in the loaded scenes, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const;
    template <class T>
    T* FindObjectOfType() const;

    // ----- cloning (see clone.cpp)
    // Under `parent`, keeping the original's local placement relative to it.
    Node* Instantiate(Node* original, Node* parent = nullptr);
    // At a world pose, under `parent` (or at the root).
    Node* Instantiate(Node* original, const glm::vec3& position, const glm::quat& rotation,
                      Node* parent = nullptr);
    // Clones the component's node tree and returns the clone's matching component.
    template <class T>
    T* Instantiate(T* component, Node* parent = nullptr);

    // ----- scenes
    Scene* activeScene() const { return _activeScene; }
    Scene* CreateScene(const std::string& name);
    Scene* FindScene(const std::string& name) const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return _scenes; }
    Scene* templateStore() const { return _templates.get(); }
    void DontDestroyOnLoad(Node* node);
    // Additive loading by name goes through the loader the program installs.
    using SceneLoader = std::function<void(World&, Scene&)>;
    void SetSceneLoader(SceneLoader loader) { _sceneLoader = std::move(loader); }
    Scene* LoadSceneAdditive(const std::string& name);
    bool UnloadScene(const std::string& name);
    // Scene files build whole trees, fields and references included, before
    // any of it wakes: while a hold is on, new behaviours get no lifecycle
    // calls; WakeTree then brings a finished root to life, as cloning does.
    void HoldLifecycle() { ++_suppressLifecycle; }
    void ReleaseLifecycle() { --_suppressLifecycle; }
    void WakeTree(Node* root);

    // ----- frame
    // Runs one frame of `unscaledDelta` seconds.
    void Step(double unscaledDelta);
    void RunFrames(int count, double unscaledDelta);
    // Runs until `seconds` of unscaled time have passed.
    void RunSeconds(double seconds, double unscaledDelta);
    void AddFrameHook(FramePhase phase, std::function<void(World&)> hook);
    // Sends the app-quit moment to every behaviour, once.
    void Quit();
    bool isQuitting() const { return _quitting; }

    // ----- the engine-error guard: runs f; an exception ends it and is logged
    // with the behaviour's class and node path. Returns false when f threw.
    template <class F>
    bool Guard(const Object* who, std::string_view moment, F&& f) noexcept;
    void ReportError(const Object* who, std::string_view moment, const char* what) noexcept;

    // ----- subsystems
    TimeState& time() { return _time; }
    const TimeState& time() const { return _time; }
    RandomGenerator& random() { return _random; }
    LogBuffer& log() { return _log; }
    RoutineScheduler& routines() { return _routines; }
    TweenSystem& tweens() { return _tweens; }
    void Log(LogLevel level, std::string text);

    bool splashFinished = true;
    int vibrationCount = 0;
    std::vector<uint64_t> vibrationFrames;

    // ----- services the program installs (render device, tracker, input, ...)
    template <class S>
    void SetService(S* service) {
        _services[std::type_index(typeid(S))] = service;
    }
    template <class S>
    S* GetService() const {
        auto it = _services.find(std::type_index(typeid(S)));
        return it == _services.end() ? nullptr : static_cast<S*>(it->second);
    }

    // Behaviours of the live scenes, in creation order (for renderers and tools).
    template <class F>
    void ForEachBehaviour(F&& f) const;

private:
    friend class Node;
    friend class Behaviour;
    Node* MakeNode(std::string name, Node* parent, Scene* scene);
    using NodeMaker = Node* (World::*)(std::string, Node*, Scene*);
    friend struct Cloner;
    void Attach(Node* node, std::unique_ptr<Behaviour> behaviour);
    bool IsLive(const Node* node) const;
    // Brings a behaviour's lifecycle in line with its node's activity and its own
    // enabled flag: Awake, OnEnable and the Start queue, or OnDisable.
    void Refresh(Behaviour* b);
    void RefreshSubtree(Node* node);
    void DestroyRecursive(Object* object);
    void FlushDestroyed();
    void MergePendingUpdates();
    void RunPhase(FramePhase phase);
    Node* CloneTree(Node* original, Node* parent, const std::function<void(Node*)>& place);

    uint64_t _serial;
    World* _previous;
    Registry _registry;
    TimeState _time;
    RandomGenerator _random;
    LogBuffer _log;
    RoutineScheduler _routines{*this};
    TweenSystem _tweens{*this};
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::unique_ptr<Scene> _templates;
    Scene* _activeScene = nullptr;
    Scene* _survivors = nullptr;
    SceneLoader _sceneLoader;
    std::vector<Behaviour*> _updateList;     // sorted by (ExecutionOrder, creation)
    std::vector<Behaviour*> _pendingUpdate;  // added since the last merge
    std::vector<Behaviour*> _fixedList;      // those that want FixedUpdate, same order
    bool _updateListDirty = false;
    std::vector<Ref<Behaviour>> _startQueue;
    std::vector<std::unique_ptr<Object>> _destroyed;
    std::vector<std::pair<FramePhase, std::function<void(World&)>>> _hooks;
    std::unordered_map<std::type_index, void*> _services;
    uint64_t _sequence = 0;
    bool _quitting = false;
    int _suppressLifecycle = 0;
    std::vector<std::unique_ptr<Scene>> _unloadedScenes;
    friend Behaviour* InstantiateComponent(World&, Behaviour*, Node*);
    friend void AttachComponent(Node*, std::unique_ptr<Behaviour>);
};

}  // namespace engine

#include "platform/core/world_impl.h"

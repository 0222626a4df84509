#pragma once
// The World: the registry of objects, the scenes, and the frame loop that calls
// the behaviours. Facades (Time, Random, Debug, Application, ...; Tween in its
// module) reach the World that runs on this thread; making a World makes it
// the current one.
//
// Frame phases, in order: Events systems (tracking, input), before-first-frame
// calls (Start), physics steps, the per-frame steps (Update), Routines systems
// (routines, then tweens), Animation systems (animators, particles, audio),
// Render systems, EndOfFrame systems, deferred destruction. Animation comes
// after routines and tweens, so that what a routine or a tween's completion
// starts playing is posed in the frame that draws it.
//
// Services live in the World's context (world_context.h) under one rule: what
// the World runs with is emplaced there and owned by the World (the runners,
// the routines and tweens, the input state, the AR session, the splash and
// hand-held state); what the
// program owns (the render device, the frame renderer, the content loader) is
// lent, and the Registration the loan returns withdraws it when its owner
// goes. Frame hooks and systems (system_runner.h) follow the same rule: they
// are called until their Registration goes. Nothing is made on first use:
// InstallStandardServices (services/standard_services.h) installs what
// behaviours need.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/destroy_listener.h"
#include "platform/core/log.h"
#include "platform/core/node.h"
#include "platform/core/random_generator.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/system_runner.h"
#include "platform/core/time_state.h"
#include "platform/core/world_context.h"

namespace engine {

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

    // ----- copying trees (see tree_copy.cpp)
    // Copies `originals` together: nodes (name, activity, local placement) and
    // behaviours (class, enabled flag, described fields). References that point
    // inside any of the copied trees are redirected onto the copies; all others
    // (assets, nodes outside) are kept. The copies become children of `parent`,
    // or roots of `scene` when there is no parent. Nothing wakes: the caller
    // finishes the copies (places them) and then wakes them with WakeTree. On an
    // error the partial copies are destroyed, unwoken, and the error goes on.
    std::vector<Node*> CopyTrees(const std::vector<Node*>& originals, Node* parent, Scene* scene);

    // ----- cloning (see clone.cpp): one copied tree, woken at once.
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
    // Whole trees are built, fields and references included, before any of it
    // wakes: while a hold lives, new behaviours get no lifecycle calls; WakeTree
    // then brings a finished root to life. Holds nest.
    class [[nodiscard]] LifecycleHold {
      public:
        explicit LifecycleHold(World& world) : _world(world) { ++_world._suppressLifecycle; }
        ~LifecycleHold() { --_world._suppressLifecycle; }
        LifecycleHold(const LifecycleHold&) = delete;
        LifecycleHold& operator=(const LifecycleHold&) = delete;

      private:
        World& _world;
    };
    LifecycleHold HoldLifecycle() { return LifecycleHold(*this); }
    void WakeTree(Node* root);

    // ----- frame
    // Runs one frame of `unscaledDelta` seconds.
    void Step(double unscaledDelta);
    void RunFrames(int count, double unscaledDelta);
    // Runs until `seconds` of unscaled time have passed.
    void RunSeconds(double seconds, double unscaledDelta);
    // A system of order 0 in `phase` (see SystemRunner); called until the
    // returned handle goes.
    Registration AddFrameHook(FramePhase phase, std::function<void(World&)> hook);
    // Told of each object Destroy takes and of the World's end (see
    // destroy_listener.h) until the returned handle goes.
    Registration AddDestroyListener(DestroyListener& listener);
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
    void Log(LogLevel level, std::string text);

    // ----- services and systems
    WorldContext& context() { return _context; }
    const WorldContext& context() const { return _context; }
    SystemRunner& systems() { return _systems; }

    // Behaviours of the live scenes, in creation order (for renderers and tools).
    template <class F>
    void ForEachBehaviour(F&& f) const;

  private:
    friend class Node;
    friend class Behaviour;
    Node* MakeNode(std::string name, Node* parent, Scene* scene);
    void Attach(Node* node, std::unique_ptr<Behaviour> behaviour);
    bool IsLive(const Node* node) const;
    // Brings a behaviour's lifecycle in line with its node's activity and its own
    // enabled flag: Awake, OnEnable and the Start queue, or OnDisable.
    void Refresh(Behaviour* b);
    void RefreshSubtree(Node* node);
    void DestroyRecursive(Object* object);
    void NotifyDestroyed(ObjectId id);
    void FlushDestroyed();
    void MergePendingUpdates();
    Node* CloneTree(Node* original, Node* parent, const std::function<void(Node*)>& place);

    uint64_t _serial;
    World* _previous;
    Registry _registry;
    TimeState _time;
    RandomGenerator _random;
    LogBuffer _log;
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
    SystemRunner _systems;
    struct Listener {
        DestroyListener* listener;
        std::shared_ptr<bool> live;
    };
    std::vector<Listener> _destroyListeners;
    WorldContext _context;
    uint64_t _sequence = 0;
    bool _quitting = false;
    int _suppressLifecycle = 0;
    std::vector<std::unique_ptr<Scene>> _unloadedScenes;
    friend Behaviour* InstantiateComponent(World&, Behaviour*, Node*);
    friend void AttachComponent(Node*, std::unique_ptr<Behaviour>);
};

}  // namespace engine

#include "platform/core/world_impl.h"

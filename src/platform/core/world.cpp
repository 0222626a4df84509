/*
 * Creates and destroys nodes and behaviours, moves behaviours through their lifecycle, and runs
 * the frame. New behaviours pass through Attach and Refresh, which calls Awake and OnEnable and
 * queues Start; Step then calls Start, merges them into the sorted update lists and runs them.
 * Destroying only marks an object and moves it out of the registry; FlushDestroyed makes the last
 * callbacks and frees the memory at the end of Step. The lists hold raw pointers, so they must be
 * purged before that memory goes. Callbacks can re-enter these methods, which is why flags are set
 * before calls and many loops walk copies.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <atomic>

#include "platform/core/type_registry.h"

namespace engine {

namespace {
// One per thread. Each World remembers the one it replaced, so nested Worlds behave like a stack.
thread_local World* t_current = nullptr;
// Atomic because Worlds may be made on several threads. The first serial is 1, which leaves 0 to
// mean that no World runs.
std::atomic<uint64_t> g_worldSerial{0};
}  // namespace

Object* ResolveObject(ObjectId id) {
    World* w = t_current;
    return w ? w->Resolve(id) : nullptr;
}

// An empty id was never set; any other id that reaches this point had an object that is gone. The
// two cases get different messages.
void ThrowMissingReference(const std::string& type, ObjectId id) {
    if (id.IsEmpty())
        throw MissingReferenceError("missing reference: the " + type + " reference is not set");
    throw MissingReferenceError("missing reference: the " + type +
                                " it refers to has been destroyed");
}

World::World(WorldOptions options)
    : _serial(++g_worldSerial), _previous(t_current), _random(options.seed) {
    t_current = this;
    _scenes.push_back(std::make_unique<Scene>(options.firstSceneName, Scene::Kind::Loaded));
    _activeScene = _scenes.back().get();
    _scenes.push_back(std::make_unique<Scene>("DontDestroyOnLoad", Scene::Kind::SurvivesLoads));
    _survivors = _scenes.back().get();
    // Kept outside _scenes, so searches over the scenes, such as FindNode, do not reach templates.
    _templates = std::make_unique<Scene>("Templates", Scene::Kind::Templates);
}

World::~World() {
    // Copy: a listener may withdraw itself or another.
    for (const Listener& l : std::vector<Listener>(_destroyListeners))
        if (*l.live) l.listener->OnWorldEnd();
    _updateList.clear();
    _pendingUpdate.clear();
    _destroyed.clear();
    _registry.Clear();
    _context.clear();
    // A World that is not the current one leaves the current one in place.
    if (t_current == this) t_current = _previous;
}

World* World::Current() {
    return t_current;
}

World& World::Require() {
    if (!t_current) throw EngineError("no World runs on this thread");
    return *t_current;
}

uint64_t World::CurrentSerial() {
    return t_current ? t_current->_serial : 0;
}

void World::Log(LogLevel level, std::string text) {
    _log.Write(level, _time.frameCount, _time.realtimeSinceStartup, std::move(text));
}

// Runs inside error handling, so it must not throw: a failure while building the message is
// swallowed. With no object, moment "Render" and text "x", it logs "engine, Render: x".
void World::ReportError(const Object* who, std::string_view moment, const char* what) noexcept {
    try {
        std::string where;
        if (auto* b = dynamic_cast<const Behaviour*>(who)) {
            where = std::string(b->ClassName()) + " on '" +
                    (b->_nodePtr ? b->_nodePtr->Path() : "?") + "'";
        } else if (auto* n = dynamic_cast<const Node*>(who)) {
            where = "node '" + n->Path() + "'";
        } else if (who) {
            where = who->ClassName();
        } else {
            where = "engine";
        }
        Log(LogLevel::Error, where + ", " + std::string(moment) + ": " + what);
    } catch (...) {
    }
}

// ----- objects

Node* World::MakeNode(std::string name, Node* parent, Scene* scene) {
    auto owned = std::make_unique<Node>();
    Node* n = owned.get();
    n->name = std::move(name);
    // The registry owns the node from here on; `n` is only a plain pointer to it.
    _registry.Add(std::move(owned), this);
    if (parent) {
        n->_parent = parent;
        parent->_children.push_back(n);
        // A child takes its parent's scene, and the `scene` argument is used only for roots.
        n->_scene = parent->_scene;
        n->_activeInHierarchy = parent->_activeInHierarchy && n->_activeSelf;
    } else {
        n->_scene = scene;
        scene->roots.push_back(n);
        n->_activeInHierarchy = n->_activeSelf;
    }
    return n;
}

Node* World::CreateNode(std::string name, Node* parent) {
    return MakeNode(std::move(name), parent, _activeScene);
}

Node* World::CreateNodeInScene(std::string name, Scene* scene) {
    return MakeNode(std::move(name), nullptr, scene ? scene : _activeScene);
}

Node* World::CreateTemplateNode(std::string name, Node* parent) {
    // MakeNode would give the new node its parent's scene, so a parent outside the store would put
    // a template among the live nodes.
    if (parent && !parent->IsTemplate())
        throw EngineError("a template node's parent must be a template node");
    return MakeNode(std::move(name), parent, _templates.get());
}

bool World::IsLive(const Node* node) const {
    return node->_scene && node->_scene->isLoaded();
}

// Links the behaviour completely before Refresh, because Awake may run inside this call and can
// already use its node. An inactive behaviour joins the pending list too; Step passes over it
// until it is runnable.
void World::Attach(Node* node, std::unique_ptr<Behaviour> owned) {
    if (!node || node->isDestroyed())
        throw MissingReferenceError(
            "missing reference: cannot add a behaviour to a destroyed node");
    Behaviour* b = owned.get();
    b->_node = node;
    b->_nodePtr = node;
    // Creation number: breaks ties between equal execution orders and sets the order of Quit.
    b->_sequence = ++_sequence;
    b->_order = b->ExecutionOrder();
    b->name = node->name;
    _registry.Add(std::move(owned), this);
    node->_components.push_back(b);
    _pendingUpdate.push_back(b);
    if (_suppressLifecycle == 0) Refresh(b);
}

Behaviour* World::AddComponentByName(Node* node, const std::string& className) {
    const BehaviourClass* c = TypeRegistry::Get().FindBehaviour(className);
    if (!c) return nullptr;
    auto owned = c->make();
    Behaviour* raw = owned.get();
    Attach(node, std::move(owned));
    return raw;
}

// Compares the wanted state with the flags and makes only the calls that are due, so calling it
// again without a change does nothing. During a lifecycle hold it does nothing at all.
void World::Refresh(Behaviour* b) {
    if (b->isDestroyed() || _suppressLifecycle > 0) return;
    Node* n = b->_nodePtr;
    const bool live = IsLive(n) && n->_activeInHierarchy;
    if (live && !b->_awoken) {
        // Set before the call, so a Refresh started from inside Awake does not call it again. An
        // Awake that throws is not retried.
        b->_awoken = true;
        Guard(b, "Awake", [&] { b->Awake(); });
        if (b->isDestroyed()) return;
    }
    // Awake may have changed the node's activity or the enabled flag: read afresh.
    const bool want = IsLive(n) && n->_activeInHierarchy && b->_enabled && b->_awoken;
    if (want && !b->_activeAndEnabled) {
        b->_activeAndEnabled = true;
        // A behaviour enabled again after its Start may update at once; a new one has to wait for
        // Start.
        b->_runnable = b->_started;
        Guard(b, "OnEnable", [&] { b->OnEnable(); });
        // Switching off and on before Start runs must not queue the behaviour twice.
        if (!b->_started && !b->_startQueued) {
            b->_startQueued = true;
            _startQueue.push_back(b);
        }
    } else if (!want && b->_activeAndEnabled) {
        b->_activeAndEnabled = false;
        b->_runnable = false;
        Guard(b, "OnDisable", [&] { b->OnDisable(); });
    }
}

// A node's own components are refreshed before its children, so a parent's Awake runs before those
// below it.
void World::RefreshSubtree(Node* node) {
    // Copies: callbacks may add or remove components and children.
    std::vector<Ref<Behaviour>> comps = node->_components;
    for (auto& c : comps)
        if (Behaviour* b = c.get()) Refresh(b);
    std::vector<Ref<Node>> kids = node->_children;
    for (auto& k : kids)
        if (Node* n = k.get()) RefreshSubtree(n);
}

void World::Destroy(Object* object) {
    // Does nothing for null, for an object already destroyed, or for one that belongs to another
    // World.
    if (!object || object->isDestroyed() || object->world() != this) return;
    DestroyRecursive(object);
}

// Goes through children, then components, then the node itself, so listeners hear of a child
// before its parent.
void World::DestroyRecursive(Object* o) {
    if (o->isDestroyed()) return;
    // Marked before descending: the children and components see a destroyed owner and skip erasing
    // themselves from its lists.
    o->_destroyed = true;
    // Step still has raw pointers to the behaviour in its lists; this flag makes it pass over them
    // for the rest of the frame.
    o->_runnable = false;
    if (auto* n = dynamic_cast<Node*>(o)) {
        for (auto& c : std::vector<Ref<Node>>(n->_children))
            if (Node* child = c.get()) DestroyRecursive(child);
        // The children went with this node: one clear, not one search of the
        // list per child (a node with many children would cost their square).
        n->_children.clear();
        for (auto& c : std::vector<Ref<Behaviour>>(n->_components))
            if (Behaviour* b = c.get()) DestroyRecursive(b);
        if (Node* p = n->_parent.get()) {
            if (!p->isDestroyed()) std::erase(p->_children, Ref<Node>(n));
        } else if (n->_scene) {
            std::erase(n->_scene->roots, Ref<Node>(n));
        }
        NotifyDestroyed(n->id());
    } else if (auto* b = dynamic_cast<Behaviour*>(o)) {
        NotifyDestroyed(b->id());
        if (Node* n = b->_nodePtr; n && !n->isDestroyed())
            std::erase(n->_components, Ref<Behaviour>(b));
    }
    // Ownership moves from the registry to _destroyed, which keeps the memory valid until
    // FlushDestroyed.
    _destroyed.push_back(_registry.Release(o->id()));
}

void World::FlushDestroyed() {
    if (_destroyed.empty()) return;
    // OnDisable and OnDestroy may destroy more objects: repeat until none is left.
    std::vector<std::unique_ptr<Object>> all;
    size_t done = 0;
    while (done < _destroyed.size()) {
        for (; done < _destroyed.size(); ++done) {
            // Indexed afresh each time, because a callback may append to _destroyed and move its
            // storage; the objects themselves stay where they are.
            Object* o = _destroyed[done].get();
            auto* b = dynamic_cast<Behaviour*>(o);
            if (!b) continue;
            if (b->_activeAndEnabled) {
                b->_activeAndEnabled = false;
                Guard(b, "OnDisable", [&] { b->OnDisable(); });
            }
            // OnDestroy pairs with Awake: a behaviour that never woke gets neither OnDisable nor
            // OnDestroy.
            if (b->_awoken) Guard(b, "OnDestroy", [&] { b->OnDestroy(); });
        }
    }
    auto gone = [](Behaviour* b) { return b->isDestroyed(); };
    // The lists must drop their pointers before _destroyed.clear() frees the behaviours.
    std::erase_if(_updateList, gone);
    std::erase_if(_pendingUpdate, gone);
    std::erase_if(_fixedList, gone);
    _destroyed.clear();
    _unloadedScenes.clear();
}

// ----- finding

namespace {
// Depth first, the node before its children. An inactive node hides everything below it.
Node* FindActiveByName(Node* n, std::string_view name) {
    if (!n->activeInHierarchy()) return nullptr;
    if (n->name == name) return n;
    for (auto& c : n->children())
        if (Node* k = c.get())
            if (Node* f = FindActiveByName(k, name)) return f;
    return nullptr;
}
}  // namespace

Node* World::FindNode(std::string_view name) const {
    // A name with a slash starts at a root: "Arm/Hand" looks for an active root "Arm" and asks it
    // for "Hand". A name without one matches at any depth. If one root has no match, the search
    // goes on with the next.
    const size_t slash = name.find('/');
    for (auto& s : _scenes) {
        for (auto& r : s->roots) {
            Node* root = r.get();
            if (!root) continue;
            if (slash != std::string_view::npos) {
                if (root->name == name.substr(0, slash) && root->activeInHierarchy()) {
                    Node* f = root->Find(name.substr(slash + 1));
                    if (f && f->activeInHierarchy()) return f;
                }
            } else if (Node* f = FindActiveByName(root, name)) {
                return f;
            }
        }
    }
    return nullptr;
}

// ----- scenes

Scene* World::CreateScene(const std::string& name) {
    _scenes.push_back(std::make_unique<Scene>(name, Scene::Kind::Loaded));
    return _scenes.back().get();
}

Scene* World::FindScene(const std::string& name) const {
    for (auto& s : _scenes)
        if (s->name == name && s->kind == Scene::Kind::Loaded) return s.get();
    return nullptr;
}

void World::DontDestroyOnLoad(Node* node) {
    if (!node || node->isDestroyed()) return;
    // The whole tree moves, even when `node` lies deep inside it, since a node shares its scene
    // with its parent.
    Node* root = node;
    while (root->parent()) root = root->parent();
    if (root->_scene == _survivors || !IsLive(root)) return;
    std::erase(root->_scene->roots, Ref<Node>(root));
    _survivors->roots.push_back(root);
    root->SetSceneRecursive(_survivors);
}

Scene* World::LoadSceneAdditive(const std::string& name) {
    if (!_sceneLoader)
        throw EngineError("cannot load scene '" + name + "': no scene loader is installed");
    Scene* scene = CreateScene(name);
    // The new scene does not become the active one, so the loader has to place its roots in the
    // scene it is given.
    _sceneLoader(*this, *scene);
    return scene;
}

bool World::UnloadScene(const std::string& name) {
    Scene* s = FindScene(name);
    if (!s) return false;
    // A copy, because destroying a root erases it from s->roots.
    for (auto& r : std::vector<Ref<Node>>(s->roots))
        if (Node* n = r.get()) Destroy(n);
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](auto& p) { return p.get() == s; });
    // The destroyed nodes still point at the scene until the end of the frame.
    _unloadedScenes.push_back(std::move(*it));
    _scenes.erase(it);
    // Comes after the erase, so front() cannot be the scene just removed. The list is not empty
    // either, as the survivors' scene cannot be unloaded.
    if (_activeScene == s) _activeScene = _scenes.front().get();
    return true;
}

// ----- frame

Registration World::AddFrameHook(FramePhase phase, std::function<void(World&)> hook) {
    return _systems.Add(phase, 0, std::move(hook));
}

Registration World::AddDestroyListener(DestroyListener& listener) {
    std::erase_if(_destroyListeners, [](const Listener& l) { return !*l.live; });
    // The flag is shared with the returned handle. Once it is false the listener is no longer
    // called, and its slot is dropped when the next listener is added.
    auto live = std::make_shared<bool>(true);
    _destroyListeners.push_back(Listener{&listener, live});
    return Registration(live);
}

void World::NotifyDestroyed(ObjectId id) {
    // By index: a listener may register another, which is then told too.
    for (size_t i = 0; i < _destroyListeners.size(); ++i) {
        const Listener& l = _destroyListeners[i];
        if (*l.live) l.listener->OnDestroyed(id);
    }
}

// Sorts only the new behaviours and merges them into the list already in order. With A (order 0,
// first) and B (order 5, second) in the list, a new C of order 0 goes between them. Orders already
// merged are not read again, so a later change of ExecutionOrder has no effect.
void World::MergePendingUpdates() {
    if (_pendingUpdate.empty()) return;
    // Read the order now, not at creation: a behaviour may be configured after it
    // was added, within the same frame.
    bool fixedAdded = false;
    for (Behaviour* b : _pendingUpdate) {
        b->_order = b->ExecutionOrder();
        if (b->_wantsFixedUpdate) _fixedList.push_back(b), fixedAdded = true;
    }
    const size_t old = _updateList.size();
    _updateList.insert(_updateList.end(), _pendingUpdate.begin(), _pendingUpdate.end());
    _pendingUpdate.clear();
    auto less = [](const Behaviour* a, const Behaviour* b) {
        return a->_order != b->_order ? a->_order < b->_order : a->_sequence < b->_sequence;
    };
    std::stable_sort(_updateList.begin() + static_cast<long>(old), _updateList.end(), less);
    std::inplace_merge(_updateList.begin(), _updateList.begin() + static_cast<long>(old),
                       _updateList.end(), less);
    if (fixedAdded) std::stable_sort(_fixedList.begin(), _fixedList.end(), less);
}

void World::Step(double unscaledDelta) {
    World* saved = t_current;
    t_current = this;
    TimeState& t = _time;
    ++t.frameCount;
    t.unscaledDeltaTime = unscaledDelta;
    t.deltaTime = unscaledDelta * t.timeScale;
    t.time += t.deltaTime;
    t.realtimeSinceStartup += unscaledDelta;

    _systems.Run(FramePhase::Events, *this);

    // Before the first frame: once, for every behaviour enabled since the last frame.
    std::vector<Ref<Behaviour>> queue;
    // Taken out first: behaviours enabled during a Start go into the emptied queue and start in
    // the next frame.
    queue.swap(_startQueue);
    for (auto& r : queue) {
        Behaviour* b = r.get();
        if (!b) continue;
        // Cleared even when the behaviour is now disabled, so that Refresh can queue it again once
        // it is enabled.
        b->_startQueued = false;
        if (b->_activeAndEnabled && !b->_started) {
            b->_started = true;
            // Set before Start, so that a behaviour which disables or destroys itself there stays
            // not runnable.
            b->_runnable = !b->isDestroyed();
            Guard(b, "Start", [&] { b->Start(); });
        }
    }

    // Comes after the Start calls, so behaviours added by them are in the lists already, though
    // not runnable until their own Start.
    MergePendingUpdates();
    if (t.fixedDeltaTime > 0) {
        t.fixedAccumulator += t.deltaTime;
        // With steps of 0.02, a frame of 0.05 runs two and carries 0.01 over. At most 8 run in one
        // frame; the rest stays in the accumulator. The small tolerance keeps rounding from
        // delaying a step that is due.
        for (int n = 0; t.fixedAccumulator >= t.fixedDeltaTime - 1e-9 && n < 8; ++n) {
            t.fixedAccumulator -= t.fixedDeltaTime;
            for (size_t i = 0; i < _fixedList.size(); ++i) {
                Behaviour* b = _fixedList[i];
                if (b->_runnable) Guard(b, "FixedUpdate", [&] { b->FixedUpdate(); });
            }
        }
    }

    for (size_t i = 0; i < _updateList.size(); ++i) {
        Behaviour* b = _updateList[i];
        if (b->_runnable) {
            // An exception ends only this behaviour's Update; the others still run and it is
            // called again in the next frame.
            try {
                b->Update();
            } catch (const std::exception& e) {
                ReportError(b, "Update", e.what());
            } catch (...) {
                ReportError(b, "Update", "unknown exception");
            }
        }
    }

    _systems.Run(FramePhase::Routines, *this);
    _systems.Run(FramePhase::Animation, *this);
    _systems.Run(FramePhase::Render, *this);
    _systems.Run(FramePhase::EndOfFrame, *this);
    FlushDestroyed();
    // Gives the thread back to the World that was current before; if there was none, this one
    // stays current.
    t_current = saved ? saved : this;
}

void World::RunFrames(int count, double unscaledDelta) {
    for (int i = 0; i < count; ++i) Step(unscaledDelta);
}

void World::RunSeconds(double seconds, double unscaledDelta) {
    // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1, and without
    // it one second would take an eleventh. `unscaledDelta` must be positive or the loop does not
    // end.
    const double end = _time.realtimeSinceStartup + seconds - 1e-9;
    while (_time.realtimeSinceStartup < end) Step(unscaledDelta);
}

void World::Quit() {
    if (_quitting) return;
    // Set before the callbacks, so a Quit called from one of them returns at once.
    _quitting = true;
    std::vector<Behaviour*> all;
    ForEachBehaviour([&](Behaviour* b) {
        // Collected first and called afterwards, so callbacks do not run in the middle of the walk
        // over the scenes. Behaviours that never woke are left out.
        if (b->_awoken) all.push_back(b);
    });
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->_sequence < b->_sequence; });
    for (Behaviour* b : all) Guard(b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
}

}  // namespace engine

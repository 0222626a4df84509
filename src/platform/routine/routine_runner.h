#pragma once
// The routines of one World: started (first step at once), advanced once a
// frame by one system of the routine phase, stopped by handle, by owner or
// when the owner is destroyed. Installed by the program that makes the World
// (see services/standard_services.h); owned by the World.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/destroy_listener.h"
#include "platform/core/object.h"
#include "platform/core/registration.h"
#include "platform/routine/routine.h"

namespace engine {

class Behaviour;
class World;

class RoutineRunner final : public DestroyListener {
  public:
    static constexpr int ORDER = 100;
    // Makes the World's runner and registers its system; returns the one there
    // is when called again.
    static RoutineRunner& Install(World& world);
    // The World's runner; an EngineError when none is installed.
    static RoutineRunner& Of(World& world);

    explicit RoutineRunner(World& world);
    ~RoutineRunner();

    RoutineHandle Start(Object* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopOwner(ObjectId owner);
    bool IsRunning(RoutineHandle handle) const;
    // The routine phase: each routine started before this frame whose wait is over
    // takes one step.
    void Step(double scaledDelta, double realDelta, uint64_t frame);
    size_t Count() const { return _entries.size(); }
    void Clear();

    void OnDestroyed(ObjectId id) override { StopOwner(id); }
    void OnWorldEnd() override { Clear(); }

  private:
    struct Entry {
        Routine::Handle h;
        ObjectId owner;
        uint64_t startFrame = 0;
        bool stopped = false;
        bool running = false;
    };
    // Runs one step; returns false when the routine is over.
    bool Resume(Entry& e);
    World& _world;
    std::vector<std::unique_ptr<Entry>> _entries;
    std::unordered_map<uint64_t, Entry*> _byId;
    Registration _system;
    Registration _listener;
};

// Routines owned by a behaviour, on its World's runner: the first step runs at
// once; a destroyed behaviour starts none.
RoutineHandle StartCoroutine(Behaviour* owner, Routine routine);
void StopCoroutine(Behaviour* owner, RoutineHandle handle);
void StopAllCoroutines(Behaviour* owner);

}  // namespace engine

#pragma once
// Runs the routines of a World: starts them (first step at once), advances them
// once a frame in the routine phase and stops them by handle or by owner.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/routine/routine.h"

namespace engine {

class World;

class RoutineScheduler {
  public:
    explicit RoutineScheduler(World& world) : _world(world) {}
    ~RoutineScheduler();

    RoutineHandle Start(Object* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopOwner(ObjectId owner);
    bool IsRunning(RoutineHandle handle) const;
    // The routine phase: each routine started before this frame whose wait is over
    // takes one step.
    void Step(double scaledDelta, double realDelta, uint64_t frame);
    size_t Count() const { return _entries.size(); }
    void Clear();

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
};

}  // namespace engine

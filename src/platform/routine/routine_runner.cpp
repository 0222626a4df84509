/*
 * Owns the coroutine frames handed to Start and drives them: one step at the start, then one at
 * most per call of Step, which the system registered in the constructor makes with the frame's
 * times. Stopping a routine only sets a flag; Step destroys the flagged frames after its loop, so
 * entries stay valid while routines run and stop each other. An exception from a routine or its
 * wait predicate goes through World::Guard and ends that routine.
 */
#include "platform/routine/routine_runner.h"

#include <algorithm>

#include "platform/core/world.h"

namespace engine {

RoutineRunner& RoutineRunner::Install(World& world) {
    return world.context().install<RoutineRunner>(world);
}

RoutineRunner& RoutineRunner::Of(World& world) {
    return world.context().require<RoutineRunner>();
}

RoutineRunner::RoutineRunner(World& world)
    : _world(world),
      _system(world.systems().Add(FramePhase::Routines, ORDER,
                                  [this](World& w) {
                                      const TimeState& t = w.time();
                                      Step(t.deltaTime, t.unscaledDeltaTime, t.frameCount);
                                  })),
      _listener(world.AddDestroyListener(*this)) {}

RoutineRunner::~RoutineRunner() {
    Clear();
}

void RoutineRunner::Clear() {
    for (auto& e : _entries)
        if (e->h) e->h.destroy();
    _entries.clear();
    _byId.clear();
}

RoutineHandle RoutineRunner::Start(Object* owner, Routine routine) {
    // Read before Release, which empties the Routine and would leave a zero handle.
    RoutineHandle handle = routine.handle();
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto entry = std::make_unique<Entry>();
    entry->h = h;
    entry->owner = owner ? owner->id() : ObjectId{};
    // Step skips entries started in its own frame: a routine started in frame 10 takes its second
    // step in frame 11 at the earliest.
    entry->startFrame = _world.time().frameCount;
    Entry* e = entry.get();
    _entries.push_back(std::move(entry));
    // Registered before the first step, so the routine can already be stopped by its handle during
    // it. The pointer survives growth of the vector, which moves only the unique_ptrs.
    _byId[handle.id] = e;
    if (!Resume(*e)) e->stopped = true;
    return handle;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    auto it = _byId.find(handle.id);
    if (it != _byId.end()) it->second->stopped = true;
}

void RoutineRunner::StopOwner(ObjectId owner) {
    for (auto& e : _entries)
        if (e->owner == owner) e->stopped = true;
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    auto it = _byId.find(handle.id);
    return it != _byId.end() && !it->second->stopped;
}

bool RoutineRunner::Resume(Entry& e) {
    Object* owner = ResolveObject(e.owner);
    e.running = true;
    e.h.resume();
    e.running = false;
    auto& p = e.h.promise();
    if (p.error) {
        // The promise caught the exception when it left the coroutine body; it is rethrown inside
        // Guard so that it is handled there with the owner and label.
        std::exception_ptr err = std::exchange(p.error, nullptr);
        _world.Guard(owner, "routine", [&] { std::rethrow_exception(err); });
        return false;
    }
    return !e.h.done() && !e.stopped;
}

void RoutineRunner::Step(double scaledDelta, double realDelta, uint64_t frame) {
    // Routines started during the loop are appended past this count and wait for a later call.
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *_entries[i];
        if (e.stopped || e.startFrame >= frame) continue;
        auto& p = e.h.promise();
        bool ready = true;
        switch (p.wait) {
            case WaitKind::Seconds:
                p.elapsed += scaledDelta;
                // The tolerance absorbs rounding in the sum: ten deltas of 0.1 add up to just
                // under 1 and still end a one-second wait.
                ready = p.elapsed >= p.duration - 1e-6;
                break;
            case WaitKind::RealSeconds:
                p.elapsed += realDelta;
                ready = p.elapsed >= p.duration - 1e-6;
                break;
            case WaitKind::While: {
                bool keep = true;
                Object* owner = ResolveObject(e.owner);
                bool ok = _world.Guard(owner, "routine wait", [&] { keep = p.keepWaiting(); });
                if (!ok) {
                    e.stopped = true;
                    continue;
                }
                ready = !keep;
                break;
            }
            default:
                break;
        }
        if (ready && !Resume(e)) e.stopped = true;
    }
    // Reclaim finished and stopped routines (never one that is running: a routine
    // may stop itself in the middle of its step).
    auto keep = std::stable_partition(_entries.begin(), _entries.end(),
                                      [](const auto& e) { return !e->stopped || e->running; });
    for (auto it = keep; it != _entries.end(); ++it) {
        // The id lives in the promise, so it must be read before destroy frees the frame.
        _byId.erase((*it)->h.promise().id);
        (*it)->h.destroy();
    }
    _entries.erase(keep, _entries.end());
}

RoutineHandle StartCoroutine(Behaviour* owner, Routine routine) {
    // The unstarted Routine is destroyed on return, without any of its body having run.
    if (owner->isDestroyed()) return {};
    return RoutineRunner::Of(*owner->world()).Start(owner, std::move(routine));
}

void StopCoroutine(Behaviour* owner, RoutineHandle handle) {
    if (handle) RoutineRunner::Of(*owner->world()).Stop(handle);
}

void StopAllCoroutines(Behaviour* owner) {
    RoutineRunner::Of(*owner->world()).StopOwner(owner->id());
}

}  // namespace engine

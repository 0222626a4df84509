#pragma once
// SystemRunner: what a World calls in each frame phase besides the behaviours.
// A system is registered for one phase with an order number; a phase calls its
// systems by order, and those of equal order in the order they were added. The
// engine's own systems take fixed orders (see the runners that register them);
// frame hooks that programs and tests add are systems of order 0, so they run
// before the engine's systems of the same phase and otherwise as added.
//
// A system added during its phase is called in that same pass; one withdrawn
// during a phase (its Registration destroyed) is not called afterwards. Each
// call runs under the World's guard: a throw is logged and the phase goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/fwd.h"
#include "platform/core/registration.h"

namespace engine {

// The frame phases that call systems, in the order a frame runs them: events
// (tracking, input) before Start; routines and tweens after the per-frame
// steps (Update); animation (animators, particles, audio) after them; then
// rendering; then the end of the frame.
enum class FramePhase { Events, Routines, Animation, Render, EndOfFrame };

class SystemRunner {
  public:
    using System = std::function<void(World&)>;

    Registration Add(FramePhase phase, int order, System system);
    // Calls the systems of `phase`, by order.
    void Run(FramePhase phase, World& world);

  private:
    struct Entry {
        FramePhase phase;
        int order;
        System system;
        std::shared_ptr<bool> live;
        uint64_t pass = 0;  // the last pass that called it
    };
    void Prune();
    // Sorted by (phase, order), equal keys as added; an entry keeps its address
    // while a pass runs, whatever is added meanwhile.
    std::vector<std::unique_ptr<Entry>> _entries;
    uint64_t _pass = 0;
    int _running = 0;
};

}  // namespace engine

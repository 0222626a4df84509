#include "platform/core/system_runner.h"

#include <algorithm>

#include "platform/core/world.h"

namespace engine {

Registration SystemRunner::Add(FramePhase phase, int order, System system) {
    auto entry = std::make_unique<Entry>(
        Entry{phase, order, std::move(system), std::make_shared<bool>(true)});
    Registration handle(entry->live);
    auto at =
        std::upper_bound(_entries.begin(), _entries.end(), entry, [](const auto& a, const auto& b) {
            return a->phase != b->phase ? a->phase < b->phase : a->order < b->order;
        });
    _entries.insert(at, std::move(entry));
    return handle;
}

void SystemRunner::Run(FramePhase phase, World& world) {
    ++_running;
    const uint64_t pass = ++_pass;
    // Each time from the front: a system may add systems (which then run in
    // this pass when their place comes) or withdraw any, itself included.
    for (;;) {
        Entry* next = nullptr;
        for (const auto& e : _entries)
            if (e->phase == phase && e->pass != pass && *e->live) {
                next = e.get();
                break;
            }
        if (!next) break;
        next->pass = pass;
        world.Guard(nullptr, "frame hook", [&] { next->system(world); });
    }
    if (--_running == 0) Prune();
}

void SystemRunner::Prune() {
    std::erase_if(_entries, [](const auto& e) { return !*e->live; });
}

}  // namespace engine

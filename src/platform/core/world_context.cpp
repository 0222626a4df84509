#include "platform/core/world_context.h"

#include <algorithm>

namespace engine {

namespace {
template <class Slot>
bool Withdrawn(const Slot& s) {
    return s.live && !*s.live;
}
}  // namespace

WorldContext::~WorldContext() {
    clear();
}

void WorldContext::clear() {
    // One by one from the back: a service's destructor still finds the
    // services emplaced before it.
    while (!_slots.empty()) {
        if (_slots.back().live) *_slots.back().live = false;
        auto owned = std::move(_slots.back().owned);
        _slots.pop_back();
        owned.reset();
    }
}

void* WorldContext::Find(std::type_index type) const {
    for (const Slot& s : _slots)
        if (s.type == type && !Withdrawn(s)) return s.service;
    return nullptr;
}

void WorldContext::Add(Slot slot, const std::string& typeName) {
    std::erase_if(_slots, [](const Slot& s) { return Withdrawn(s); });
    if (Find(slot.type)) throw EngineError("the World has a " + typeName + " already");
    _slots.push_back(std::move(slot));
}

bool WorldContext::Erase(std::type_index type) {
    auto it = std::find_if(_slots.begin(), _slots.end(),
                           [&](const Slot& s) { return s.type == type && !Withdrawn(s); });
    if (it == _slots.end()) return false;
    if (it->live) *it->live = false;
    // Out of the list before it goes, so that its destructor no longer finds it.
    auto owned = std::move(it->owned);
    _slots.erase(it);
    owned.reset();
    return true;
}

}  // namespace engine

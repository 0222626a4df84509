#include "platform/core/registry.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint32_t> g_generation{0};
}

ObjectId Registry::Add(std::unique_ptr<Object> object, World* world) {
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& s = _slots[slot];
    s.generation = ++g_generation;
    ObjectId id{slot, s.generation};
    object->_id = id;
    object->_world = world;
    s.object = std::move(object);
    ++_count;
    return id;
}

std::unique_ptr<Object> Registry::Release(ObjectId id) {
    if (!Resolve(id)) return nullptr;
    Slot& s = _slots[id.slot];
    std::unique_ptr<Object> out = std::move(s.object);
    s.generation = 0;
    _free.push_back(id.slot);
    --_count;
    return out;
}

void Registry::Clear() {
    // Destroy in reverse creation order of slots so children go before parents
    // where possible; objects do not reach each other in destructors.
    for (auto it = _slots.rbegin(); it != _slots.rend(); ++it) it->object.reset();
    _slots.clear();
    _free.clear();
    _count = 0;
}

}  // namespace engine

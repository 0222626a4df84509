#pragma once
// The World's object table: slots holding owned objects, with generations so
// that ids of destroyed objects stop resolving at once.
#include <memory>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class Registry {
  public:
    ObjectId Add(std::unique_ptr<Object> object, World* world);
    Object* Resolve(ObjectId id) const {
        if (id.generation == 0 || id.slot >= _slots.size()) return nullptr;
        const Slot& s = _slots[id.slot];
        return s.generation == id.generation ? s.object.get() : nullptr;
    }
    // Unlinks the object: its id stops resolving now; ownership moves to the caller
    // (the World keeps it until the end of the frame).
    std::unique_ptr<Object> Release(ObjectId id);
    template <class F>
    void ForEach(F&& f) const {
        for (const Slot& s : _slots)
            if (s.object) f(s.object.get());
    }
    size_t Count() const { return _count; }
    void Clear();

  private:
    struct Slot {
        std::unique_ptr<Object> object;
        uint32_t generation = 0;
    };
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    size_t _count = 0;
};

}  // namespace engine

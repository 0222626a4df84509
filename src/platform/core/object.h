#pragma once
// Base of everything that lives in the World's registry: nodes, behaviours and
// assets. An object is addressed by an ObjectId (slot and generation); the
// generation is unique for the whole process, so an id never matches another
// object, even one made later in another World.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/fwd.h"

namespace engine {

struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0: empty
    bool IsEmpty() const { return generation == 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

}  // namespace engine

// The one hash of an id, for every map keyed by ids or Refs.
template <>
struct std::hash<engine::ObjectId> {
    size_t operator()(engine::ObjectId id) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(id.slot) << 32) | id.generation);
    }
};

namespace engine {

class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    ObjectId id() const { return _id; }
    World* world() const { return _world; }
    // True from the moment Destroy is called; the memory stays until end of frame.
    bool isDestroyed() const { return _destroyed; }
    // The class name used in logs, scene files and cloning.
    virtual const char* ClassName() const { return "Object"; }

  private:
    friend class Registry;
    friend class World;
    // Kept next to the vtable pointer: the per-frame dispatch reads `_runnable`
    // (a behaviour that is active, enabled, started and not destroyed) from the
    // same cache line as the virtual call.
    ObjectId _id;
    World* _world = nullptr;
    bool _destroyed = false;
    bool _runnable = false;

  public:
    std::string name;
};

}  // namespace engine

#pragma once
// Ref<T>: a generational handle to an object of the World. It tests false when
// empty or when its object has been destroyed (at once, not at end of frame);
// reaching through such a Ref throws MissingReferenceError, never undefined
// behaviour.
#include <compare>
#include <functional>
#include <type_traits>

#include "platform/core/errors.h"
#include "platform/core/object.h"
#include "platform/core/type_name.h"

namespace engine {

// Resolves an id in the World that runs on this thread.
Object* ResolveObject(ObjectId id);
[[noreturn]] void ThrowMissingReference(const std::string& type, ObjectId id);

class RefBase {
  public:
    RefBase() = default;
    explicit RefBase(ObjectId id) : _id(id) {}
    ObjectId id() const { return _id; }
    Object* object() const { return ResolveObject(_id); }
    explicit operator bool() const { return object() != nullptr; }
    void Reset() { _id = {}; }
    // For loaders and the cloner, which have checked the object's class already.
    void AssignId(ObjectId id) { _id = id; }
    bool IsEmpty() const { return _id.IsEmpty(); }
    friend bool operator==(const RefBase& a, const RefBase& b) { return a._id == b._id; }

  protected:
    ObjectId _id;
};

template <class T>
class Ref : public RefBase {
  public:
    using element_type = T;
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : RefBase(object ? object->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : RefBase(other.id()) {}

    // The object, or nullptr when empty or destroyed.
    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    T* Checked() const {
        T* p = get();
        if (!p) ThrowMissingReference(TypeName<T>(), _id);
        return p;
    }

    // A Ref of a derived class when the object is one, else an empty Ref.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(object()));
    }
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const {
        return std::hash<engine::ObjectId>{}(r.id());
    }
};

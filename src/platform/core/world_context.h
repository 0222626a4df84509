#pragma once
// WorldContext: the services of one World, one per type, and the one rule for
// their lifetime:
//  - emplace<T>(args...) makes a T that the World owns. Owned services are
//    destroyed in reverse order of emplacement when the World dies (after its
//    objects), or at erase<T>();
//  - lend<T>(service) registers a service that something else owns (the
//    program's render device, a frame renderer, a content loader): the
//    returned Registration withdraws it, so its owner keeps the handle beside
//    the service and the World never holds a dangling pointer.
// find<T>() is the service of exactly type T (lend a back end as its
// interface type), or nullptr. Nothing is made on first use: who needs a
// service installs it (the program, a test fixture); code that cannot do
// without one reports its absence as an error.
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/registration.h"
#include "platform/core/type_name.h"

namespace engine {

class WorldContext {
  public:
    WorldContext() = default;
    ~WorldContext();
    WorldContext(const WorldContext&) = delete;
    WorldContext& operator=(const WorldContext&) = delete;

    // Throws EngineError when the World has a T already.
    template <class T, class... Args>
    T& emplace(Args&&... args);
    // The T there is, or else emplace<T>(args...): for installers that may be
    // called twice.
    template <class T, class... Args>
    T& install(Args&&... args);
    template <class T>
    Registration lend(T& service);
    template <class T>
    T* find() const;
    // Like find, but a missing T is an EngineError that names it.
    template <class T>
    T& require() const;
    // Removes the T (destroying it when owned); false when there was none.
    template <class T>
    bool erase();
    // Destroys the owned services in reverse order of emplacement and
    // withdraws the lent ones (the World does this when it dies).
    void clear();

  private:
    struct Slot {
        std::type_index type;
        void* service;
        std::unique_ptr<void, void (*)(void*)> owned;
        std::shared_ptr<bool> live;  // lent slots: false once withdrawn
    };
    void* Find(std::type_index type) const;
    void Add(Slot slot, const std::string& typeName);
    bool Erase(std::type_index type);
    std::vector<Slot> _slots;  // in emplacement order
};

template <class T, class... Args>
T& WorldContext::emplace(Args&&... args) {
    std::unique_ptr<void, void (*)(void*)> owned(new T(std::forward<Args>(args)...),
                                                 [](void* p) { delete static_cast<T*>(p); });
    T* raw = static_cast<T*>(owned.get());
    Add(Slot{typeid(T), raw, std::move(owned), nullptr}, TypeName<T>());
    return *raw;
}

template <class T, class... Args>
T& WorldContext::install(Args&&... args) {
    if (T* t = find<T>()) return *t;
    return emplace<T>(std::forward<Args>(args)...);
}

template <class T>
Registration WorldContext::lend(T& service) {
    auto live = std::make_shared<bool>(true);
    Add(Slot{typeid(T), &service, {nullptr, [](void*) {}}, live}, TypeName<T>());
    return Registration(live);
}

template <class T>
T* WorldContext::find() const {
    return static_cast<T*>(Find(typeid(T)));
}

template <class T>
T& WorldContext::require() const {
    if (T* t = find<T>()) return *t;
    throw EngineError("the World has no " + TypeName<T>() +
                      " (the program that makes the World installs it)");
}

template <class T>
bool WorldContext::erase() {
    return Erase(typeid(T));
}

}  // namespace engine

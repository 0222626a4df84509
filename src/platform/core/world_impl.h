/*
 * Typed entry points for making, finding and copying a World's objects, and the guard for calls
 * that may throw. Makers build the object first, then hand ownership to the World and return a
 * plain pointer, so callers never delete what they get. Searches filter the registry by dynamic
 * type and sort the hits, so the result does not hang on registry order.
 */
#pragma once
// Template members of World and Node. Included by world.h only.

namespace engine {

template <class T, class... Args>
T* World::AddComponent(Node* node, Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    // Taken before the move, which leaves `owned` empty.
    T* raw = owned.get();
    Attach(node, std::move(owned));
    return raw;
}

template <class T, class... Args>
T* World::CreateObject(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    _registry.Add(std::move(owned), this);
    return raw;
}

template <class T>
std::vector<T*> World::FindObjectsOfType() const {
    std::vector<std::pair<uint64_t, T*>> found;
    _registry.ForEach([&](Object* o) {
        auto* t = dynamic_cast<T*>(o);
        if (!t || o->isDestroyed()) return;
        // Only a T derived from Behaviour is held to an active, live node and sorted by _sequence.
        // For other types, Object itself included, inactive ones count too and the id's generation
        // gives the order.
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            Node* n = static_cast<Behaviour*>(t)->nodeRef().get();
            if (!n || !n->activeInHierarchy() || !IsLive(n)) return;
            found.emplace_back(static_cast<Behaviour*>(t)->_sequence, t);
        } else {
            found.emplace_back(o->id().generation, t);
        }
    });
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<T*> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.second);
    return out;
}

template <class T>
T* World::FindObjectOfType() const {
    // Builds and sorts the whole list to return its first entry, so it costs as much as
    // FindObjectsOfType.
    auto all = FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
}

Behaviour* InstantiateComponent(World& world, Behaviour* component, Node* parent);

template <class T>
T* World::Instantiate(T* component, Node* parent) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    return static_cast<T*>(InstantiateComponent(*this, component, parent));
}

// Runs f and turns an exception into a report and a false result, so the caller can carry on with
// its next item.
template <class F>
bool World::Guard(const Object* who, std::string_view moment, F&& f) noexcept {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ReportError(who, moment, e.what());
    } catch (...) {
        ReportError(who, moment, "unknown exception");
    }
    return false;
}

inline void World::WakeTree(Node* root) {
    if (!root || root->isDestroyed()) return;
    // The active flags come first, so that RefreshSubtree runs on up-to-date ones.
    root->UpdateActiveInHierarchy();
    RefreshSubtree(root);
}

template <class F>
void World::ForEachBehaviour(F&& f) const {
    // Entries can be null or destroyed; both are skipped. Pending behaviours follow those already
    // in the update list.
    for (Behaviour* b : _updateList)
        if (b && !b->isDestroyed()) f(b);
    for (Behaviour* b : _pendingUpdate)
        if (b && !b->isDestroyed()) f(b);
}

}  // namespace engine

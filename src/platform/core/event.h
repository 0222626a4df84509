#pragma once
// A multicast event in code (a scene's end, for instance): subscribers are kept
// in order of subscription, each under a key naming its owner and member, so
// that unsubscribing can find the registration again.
//
//     scene->OnEnd.Subscribe(this, &SlopeController::_SceneOnEnd);
//     scene->OnEnd.Unsubscribe(this, &SlopeController::_SceneOnEnd);
//
// A subscriber whose owner is an engine object is skipped (and dropped) once
// that object is destroyed, so an event never calls into a freed behaviour.
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace engine {

struct EventKey {
    const void* owner = nullptr;
    std::string member;
    ObjectId ownerId;  // set when the owner is an engine object

    template <class T>
    static EventKey Of(const T* owner, std::string member) {
        EventKey key{owner, std::move(member), {}};
        if constexpr (std::is_base_of_v<Object, T>) {
            if (owner) key.ownerId = owner->id();
        }
        return key;
    }
    // Identity of a member function, as bytes: equal pointers give equal keys.
    template <class M>
    static std::string MemberBytes(M member) {
        std::string bytes(sizeof(M), '\0');
        std::memcpy(bytes.data(), &member, sizeof(M));
        return bytes;
    }
    friend bool operator==(const EventKey& a, const EventKey& b) {
        return a.owner == b.owner && a.member == b.member;
    }
};

template <class... Args>
class Event {
  public:
    using Fn = std::function<void(Args...)>;

    void Subscribe(EventKey key, Fn fn) { _subscribers.push_back({std::move(key), std::move(fn)}); }
    template <class T>
    void Subscribe(T* owner, void (T::*method)(Args...)) {
        Subscribe(EventKey::Of(owner, EventKey::MemberBytes(method)),
                  [owner, method](Args... args) { (owner->*method)(args...); });
    }

    // Removes the most recent registration under `key`; nothing when there is none.
    void Unsubscribe(const EventKey& key) {
        for (auto it = _subscribers.rbegin(); it != _subscribers.rend(); ++it) {
            if (it->key == key) {
                _subscribers.erase(std::next(it).base());
                return;
            }
        }
    }
    template <class T>
    void Unsubscribe(T* owner, void (T::*method)(Args...)) {
        Unsubscribe(EventKey::Of(owner, EventKey::MemberBytes(method)));
    }

    // Notifies the subscribers of the moment of the call, in order; subscribing
    // or unsubscribing from a handler takes effect at the next Invoke. An
    // exception from a handler ends the notification and reaches the caller.
    void Invoke(Args... args) {
        std::erase_if(_subscribers, [](const Subscriber& s) { return Gone(s); });
        const std::vector<Subscriber> snapshot = _subscribers;
        for (const Subscriber& s : snapshot)
            if (!Gone(s)) s.fn(args...);
    }

    bool empty() const { return _subscribers.empty(); }
    int Count() const { return static_cast<int>(_subscribers.size()); }
    explicit operator bool() const { return !empty(); }
    void Clear() { _subscribers.clear(); }

  private:
    struct Subscriber {
        EventKey key;
        Fn fn;
    };
    static bool Gone(const Subscriber& s) {
        return !s.key.ownerId.IsEmpty() && !ResolveObject(s.key.ownerId);
    }
    std::vector<Subscriber> _subscribers;
};

}  // namespace engine

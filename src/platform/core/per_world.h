#pragma once
// A static value that starts over in every new World: the behaviours' published
// statics (`instance` fields, singleton state) use it so tests stay independent.
#include <cstdint>
#include <utility>

namespace engine {

// World::CurrentSerial, without the World's header.
uint64_t CurrentWorldSerial();

template <class T>
class PerWorld {
  public:
    PerWorld() = default;
    explicit PerWorld(T initial) : _initial(initial), _value(std::move(initial)) {}
    T& get() {
        const uint64_t serial = CurrentWorldSerial();
        if (serial != _serial) {
            _value = _initial;
            _serial = serial;
        }
        return _value;
    }
    PerWorld& operator=(T v) {
        get() = std::move(v);
        return *this;
    }
    operator T&() { return get(); }
    T* operator->() { return &get(); }

  private:
    T _initial{};
    T _value{};
    uint64_t _serial = 0;
};

}  // namespace engine

#pragma once
// The lists content authors fill: a vector whose index operator checks its range
// and throws the engine's OutOfRangeError instead of reading past the end.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/errors.h"

namespace engine {

template <class T>
class CheckedList {
  public:
    using value_type = T;
    CheckedList() = default;
    CheckedList(std::initializer_list<T> items) : _items(items) {}
    explicit CheckedList(std::vector<T> items) : _items(std::move(items)) {}

    T& operator[](long long i) { return _items[Check(Touch(i))]; }
    const T& operator[](long long i) const { return _items[Check(i)]; }
    int Count() const { return static_cast<int>(_items.size()); }
    bool empty() const { return _items.empty(); }
    size_t size() const { return _items.size(); }
    void Add(T item) { Touch(), _items.push_back(std::move(item)); }
    void push_back(T item) { Touch(), _items.push_back(std::move(item)); }
    void Clear() { Touch(), _items.clear(); }
    void resize(size_t n) { Touch(), _items.resize(n); }
    void RemoveAt(long long i) {
        _items.erase(_items.begin() + static_cast<long>(Check(Touch(i))));
    }
    void Insert(long long i, T item) {
        if (i < 0 || i > static_cast<long long>(_items.size())) Throw(i);
        Touch(), _items.insert(_items.begin() + static_cast<long>(i), std::move(item));
    }
    auto begin() { return Touch(), _items.begin(); }
    auto end() { return Touch(), _items.end(); }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }
    std::vector<T>& items() { return Touch(), _items; }
    const std::vector<T>& items() const { return _items; }
    // Counts the accesses that may change the list (every non-const one), so
    // that an index kept beside it can tell it is still up to date.
    uint64_t version() const { return _version; }

  private:
    size_t Check(long long i) const {
        if (i < 0 || i >= static_cast<long long>(_items.size())) Throw(i);
        return static_cast<size_t>(i);
    }
    [[noreturn]] void Throw(long long i) const {
        throw OutOfRangeError("index " + std::to_string(i) + " is out of range for a list of " +
                              std::to_string(_items.size()));
    }
    long long Touch(long long i = 0) { return ++_version, i; }
    std::vector<T> _items;
    uint64_t _version = 0;
};

}  // namespace engine

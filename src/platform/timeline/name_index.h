#pragma once
// Finds the first entry of a list by its name field in constant time, for a
// director that looks its bindings and references up every frame: a timeline
// of thousands of tracks must not cost tracks x bindings a frame. The index
// is rebuilt whenever the list may have changed since (its version, which
// every non-const access moves on), so a look-up always sees the list as it
// is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/core/checked_list.h"

namespace engine {

class NameIndex {
  public:
    template <class T>
    const T* Find(const CheckedList<T>& list, std::string T::*name,
                  const std::string& wanted) const {
        if (!_built || list.version() != _version) Rebuild(list, name);
        const auto it = _first.find(wanted);
        return it == _first.end() ? nullptr : &list.items()[it->second];
    }

  private:
    template <class T>
    void Rebuild(const CheckedList<T>& list, std::string T::*name) const {
        _first.clear();
        const auto& items = list.items();
        for (size_t i = 0; i < items.size(); ++i) _first.emplace(items[i].*name, i);
        _version = list.version();
        _built = true;
    }
    mutable std::unordered_map<std::string, size_t> _first;
    mutable uint64_t _version = 0;
    mutable bool _built = false;
};

}  // namespace engine

#pragma once
// Finds the first entry of a list by its name field in constant time, for a
// director that looks its bindings and references up every frame: a timeline
// of thousands of tracks must not cost tracks x bindings a frame.
//
// The index is rebuilt when the list's length changes or when the entry it
// points at no longer has the name (renamed since). A name added by renaming
// an entry in place, with the length unchanged, is seen after Reset(), which
// the director calls whenever it builds its timeline.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class NameIndex {
  public:
    template <class T>
    const T* Find(const std::vector<T>& items, std::string T::*name,
                  const std::string& wanted) const {
        if (!_built || items.size() != _size) Rebuild(items, name);
        auto it = _first.find(wanted);
        if (it == _first.end()) return nullptr;
        if (it->second < items.size() && items[it->second].*name == wanted)
            return &items[it->second];
        Rebuild(items, name);
        it = _first.find(wanted);
        return it == _first.end() ? nullptr : &items[it->second];
    }
    void Reset() { _built = false; }

  private:
    template <class T>
    void Rebuild(const std::vector<T>& items, std::string T::*name) const {
        _first.clear();
        for (size_t i = 0; i < items.size(); ++i) _first.emplace(items[i].*name, i);
        _size = items.size();
        _built = true;
    }
    mutable std::unordered_map<std::string, size_t> _first;
    mutable size_t _size = 0;
    mutable bool _built = false;
};

}  // namespace engine

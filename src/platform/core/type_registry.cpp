/*
 * Holds two tables: classes that can be made by name, and asset loaders picked by the ending of a
 * path. The header's Register wraps a factory into an entry of the right kind and passes it to
 * Add; the Find methods return pointers into the tables, or nullptr. Nothing here locks, so
 * registration must not overlap with lookups on another thread.
 */
#include "platform/core/type_registry.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

const ClassInfo& Info(const std::variant<BehaviourClass, ClipClass>& entry) {
    return std::visit([](const ClassInfo& info) -> const ClassInfo& { return info; }, entry);
}

// Compares from the back and lower-cases only `s`, so a suffix must be registered in lower case:
// ".png" matches "A.PNG", but ".PNG" matches nothing.
bool EndsWith(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

const char* ClassKindName(ClassKind kind) {
    switch (kind) {
        case ClassKind::Behaviour:
            return "behaviour";
        case ClassKind::TimelineClip:
            return "timeline clip";
    }
    return "class";
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(Entry entry) {
    // The key is a copy, because the entry is moved from on the next line and its own name goes
    // with it.
    const std::string name = Info(entry).name;
    _classes.insert_or_assign(name, std::move(entry));
}

const BehaviourClass* TypeRegistry::FindBehaviour(const std::string& name) const {
    auto it = _classes.find(name);
    // get_if gives nullptr when the name belongs to a clip.
    return it == _classes.end() ? nullptr : std::get_if<BehaviourClass>(&it->second);
}

const ClipClass* TypeRegistry::FindClip(const std::string& name) const {
    auto it = _classes.find(name);
    return it == _classes.end() ? nullptr : std::get_if<ClipClass>(&it->second);
}

const ClassInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = _classes.find(name);
    return it == _classes.end() ? nullptr : &Info(it->second);
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : _classes) out.push_back(name);
    return out;
}

std::vector<std::string> TypeRegistry::Names(ClassKind kind) const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : _classes)
        if (Info(entry).kind == kind) out.push_back(name);
    return out;
}

void TypeRegistry::RegisterLoader(AssetLoader loader) {
    // Only an equal suffix list is replaced. A loader that shares just some suffixes is appended,
    // and FindLoader keeps preferring the earlier one.
    for (AssetLoader& l : _loaders)
        if (l.suffixes == loader.suffixes) return void(l = std::move(loader));
    _loaders.push_back(std::move(loader));
}

const AssetLoader* TypeRegistry::FindLoader(const std::string& path) const {
    for (const AssetLoader& l : _loaders)
        for (const std::string& suffix : l.suffixes)
            if (EndsWith(path, suffix)) return &l;
    return nullptr;
}

std::vector<std::string> TypeRegistry::LoaderSuffixes() const {
    std::vector<std::string> out;
    for (const AssetLoader& l : _loaders)
        out.insert(out.end(), l.suffixes.begin(), l.suffixes.end());
    return out;
}

}  // namespace engine

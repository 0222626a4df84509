#pragma once
// The class table: every class a content file can name, by name, so that
// scene files, timeline files and cloning can make them. Each module lists its
// classes in its RegisterTypes (register_types.cpp), and the program calls
// every module's, before it builds a World:
//
//     class Spinner : public engine::Behaviour {
//         VZ_BEHAVIOUR(Spinner)
//         ...
//     };
//     types.Register<Spinner>("Spinner", "Turns its node about y");
//
// The kind of an entry follows from the class's base: a Behaviour is a
// component of scene files, a TimelineClipAsset a custom clip of timeline
// files. Each kind is looked up on its own, so a scene cannot name a clip.
//
// The modules register their asset file formats here too (asset_loader.h).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/asset_loader.h"
#include "platform/core/fwd.h"

namespace engine {

class TimelineClipAsset;

enum class ClassKind { Behaviour, TimelineClip };

// "behaviour", "timeline clip": for listings and messages.
const char* ClassKindName(ClassKind kind);

// What every entry has, whatever it makes.
struct ClassInfo {
    std::string name;
    ClassKind kind = ClassKind::Behaviour;
    std::string summary;  // one line, for listings and diagnostics
};

// An entry that makes objects of `Base`.
template <class Base>
struct ClassOf : ClassInfo {
    std::function<std::unique_ptr<Base>()> make;
};

using BehaviourClass = ClassOf<Behaviour>;
using ClipClass = ClassOf<TimelineClipAsset>;

class TypeRegistry {
  public:
    // The process's registry, which the program fills before it builds a World.
    static TypeRegistry& Get();

    // A name registered again takes the new entry, of whichever kind.
    template <class T>
    void Register(const std::string& name, std::string summary = {}) {
        if constexpr (std::is_base_of_v<Behaviour, T>)
            Add(BehaviourClass{
                {name, ClassKind::Behaviour, std::move(summary)},
                []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); }});
        else if constexpr (std::is_base_of_v<TimelineClipAsset, T>)
            Add(ClipClass{
                {name, ClassKind::TimelineClip, std::move(summary)},
                []() -> std::unique_ptr<TimelineClipAsset> { return std::make_unique<T>(); }});
        else
            static_assert(sizeof(T) == 0,
                          "a registered class is a Behaviour or a TimelineClipAsset");
    }

    // The entry of `name` when it is of that kind, else nullptr.
    const BehaviourClass* FindBehaviour(const std::string& name) const;
    const ClipClass* FindClip(const std::string& name) const;
    // The entry of `name`, of any kind, or nullptr.
    const ClassInfo* Find(const std::string& name) const;

    // Sorted by name: every class, or those of one kind.
    std::vector<std::string> Names() const;
    std::vector<std::string> Names(ClassKind kind) const;

    // A loader for the same suffixes as one registered before takes its place.
    void RegisterLoader(AssetLoader loader);
    // The loader whose suffix ends `path` (in any case), or nullptr.
    const AssetLoader* FindLoader(const std::string& path) const;
    // Every suffix a loader takes, in the order they were registered.
    std::vector<std::string> LoaderSuffixes() const;

  private:
    using Entry = std::variant<BehaviourClass, ClipClass>;
    void Add(Entry entry);
    std::map<std::string, Entry> _classes;
    std::vector<AssetLoader> _loaders;
};

}  // namespace engine

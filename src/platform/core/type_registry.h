#pragma once
// Behaviour classes by name, so that scene files and cloning can make them.
// Each module lists its classes in its RegisterTypes (register_types.cpp),
// and the program calls every module's, before it builds a World:
//
//     class Spinner : public engine::Behaviour {
//         VZ_BEHAVIOUR(Spinner)
//         ...
//     };
//     types.Register<Spinner>("Spinner", "Turns its node about y");
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Behaviour;

struct BehaviourClass {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> make;
    std::string summary;  // one line, for listings and diagnostics
};

class TypeRegistry {
  public:
    // The process's registry, which the program fills before it builds a World.
    static TypeRegistry& Get();
    // A name registered again takes the new entry.
    void Register(const std::string& name, std::function<std::unique_ptr<Behaviour>()> make,
                  std::string summary = {});
    template <class T>
    void Register(const std::string& name, std::string summary = {}) {
        Register(
            name, [] { return std::make_unique<T>(); }, std::move(summary));
    }
    const BehaviourClass* Find(const std::string& name) const;
    std::vector<std::string> Names() const;

  private:
    std::map<std::string, BehaviourClass> _classes;
};

}  // namespace engine

#pragma once
// Behaviour classes by name, so that scene files and cloning can make them.
//
//     class Spinner : public engine::Behaviour {
//         VZ_BEHAVIOUR(Spinner)
//         ...
//     };
//     VZ_REGISTER_BEHAVIOUR(Spinner)   // in spinner.cpp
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
    // One line for `vuruz classes`: what the class is for; may be empty.
    std::string summary;
};

class TypeRegistry {
  public:
    static TypeRegistry& Get();
    void Register(const std::string& name, std::function<std::unique_ptr<Behaviour>()> make,
                  std::string summary = "");
    const BehaviourClass* Find(const std::string& name) const;
    std::vector<std::string> Names() const;

  private:
    std::map<std::string, BehaviourClass> _classes;
};

template <class T>
struct BehaviourRegistrar {
    explicit BehaviourRegistrar(const char* name) {
        TypeRegistry::Get().Register(name, [] { return std::make_unique<T>(); });
    }
};

}  // namespace engine

// Inside the class body: the class name the engine reports and looks up.
#define VZ_BEHAVIOUR(Class)                  \
  public:                                    \
    const char* ClassName() const override { \
        return #Class;                       \
    }

#define VZ_REGISTER_BEHAVIOUR_AS(Class, Name) \
    static const ::engine::BehaviourRegistrar<Class> vz_registrar_##Name(#Name);
#define VZ_REGISTER_BEHAVIOUR(Class) VZ_REGISTER_BEHAVIOUR_AS(Class, Class)

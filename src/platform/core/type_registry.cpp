/*
 * Maps class names to factories and summaries: Register fills the map, and
 * World::AddComponentByName looks a class up and makes it.
 */
#include "platform/core/type_registry.h"

#include "platform/core/behaviour.h"

namespace engine {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Register(const std::string& name,
                            std::function<std::unique_ptr<Behaviour>()> make, std::string summary) {
    _classes[name] = BehaviourClass{name, std::move(make), std::move(summary)};
}

// The pointer stays valid as other names are registered, since std::map does not move its entries.
const BehaviourClass* TypeRegistry::Find(const std::string& name) const {
    auto it = _classes.find(name);
    return it == _classes.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, _] : _classes) out.push_back(n);
    return out;
}

}  // namespace engine

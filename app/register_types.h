#pragma once
// The player's own behaviour classes, registered next to the modules' ones.
namespace engine {
class TypeRegistry;
}

namespace vuruz {

// TargetReveal.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace vuruz

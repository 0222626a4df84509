#pragma once
// Every module's behaviour classes (and the effects' built-in shaders), for
// the programs: the player, the content tools and the tests call it once
// before they build a World.
namespace engine {
class TypeRegistry;
}

namespace modules {

void RegisterAllTypes(engine::TypeRegistry& types);

}  // namespace modules

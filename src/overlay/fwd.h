#pragma once
// The overlay's names, declared, and their registration.
namespace engine {
class TypeRegistry;
}

class UIcontrollerScript;

namespace overlay {

// UIcontrollerScript.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace overlay

#pragma once
// The AR behaviours' names, declared, and their registration.
namespace engine {
class TypeRegistry;
}

class ExtendTrackingManager;
class TovenikVuforiaCameraSetup;

namespace ar_behaviours {

// ExtendTrackingManager, TovenikVuforiaCameraSetup.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace ar_behaviours

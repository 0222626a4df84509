#pragma once
// The AR behaviours' names, declared, and their registration.
namespace engine {
class TypeRegistry;
}

class AlignCameraTransform;
class ExtendTrackingManager;
class GrabARCamTexture;
class TargetReveal;
class TovenikARCameraSetup;

namespace ar_behaviours {

// Every AR behaviour of this folder.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace ar_behaviours

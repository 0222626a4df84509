#pragma once
// The AR tracking interface's names, declared, and the registration of its
// behaviours.
namespace engine {

class TypeRegistry;

namespace ar {

class ArSession;
class CameraDevice;
class ImageTarget;
class PositionalDeviceTracker;
class ITrackableEventHandler;
class TrackingSource;
struct Pose;

// ImageTarget.
void RegisterTypes(TypeRegistry& types);

}  // namespace ar
}  // namespace engine

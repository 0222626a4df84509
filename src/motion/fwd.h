#pragma once
// The motion-container behaviours' names, declared, and their registration.
namespace engine {
class TypeRegistry;
}

class IEnumerableExtension;
class ListExtensions;
class VideoPlayerLoop;
class Vived2020ORAnimationBManager;
class Vived2020ORImageTargetManager;

namespace motion {

// VideoPlayerLoop, Vived2020ORAnimationBManager, Vived2020ORImageTargetManager.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace motion

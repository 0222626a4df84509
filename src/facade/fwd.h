#pragma once
// The facade's behaviours, declared, and their registration.
namespace engine {
class TypeRegistry;
}

class TimelineAnimationPlayer;
class FacadeImageTargetManager;
class TestAnimationPlayer;
class TestFacadeSeq;

namespace Dudera2020Bubble {
struct BubbleExplosionData;
class BubbleExplosionManager;
class GamenBubbleExplosionManager;
}  // namespace Dudera2020Bubble

namespace facade {

// The facade's behaviours and the bubble classes (as "Dudera2020Bubble.<Class>").
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace facade

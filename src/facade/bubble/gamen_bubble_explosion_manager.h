#pragma once
// Spawns one copy of an effect at this node, in its orientation, when a
// timeline's clock enters the authored frame (30 a second).
#include "platform/core/engine.h"
#include "platform/timeline/playable_director.h"

namespace Dudera2020Bubble {

class GamenBubbleExplosionManager : public engine::Behaviour {
  public:
    static constexpr const char* CLASS_NAME = "Dudera2020Bubble.GamenBubbleExplosionManager";
    const char* ClassName() const override { return CLASS_NAME; }

    engine::Ref<engine::PlayableDirector> baseTimeline;
    int fireFrame = 0;
    engine::Ref<engine::Node> bubbleExplosionParticle;

    void Update() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    int _prevFrame = 0;
};

}  // namespace Dudera2020Bubble

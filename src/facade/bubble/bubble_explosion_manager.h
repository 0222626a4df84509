#pragma once
// Spawns the baked bubble burst against a timeline's clock: when the director
// enters frame F (30 a second), one copy of the effect for every table record
// of frame F - 1, under this node at the record's local position, keeping the
// world's orientation. Frames skipped by a slow frame rate are not caught up.
#include <vector>

#include "facade/bubble/bubble_explosion_data.h"
#include "platform/core/engine.h"
#include "platform/timeline/playable_director.h"

namespace Dudera2020Bubble {

class BubbleExplosionManager : public engine::Behaviour {
  public:
    static constexpr const char* CLASS_NAME = "Dudera2020Bubble.BubbleExplosionManager";
    const char* ClassName() const override { return CLASS_NAME; }

    engine::Ref<engine::PlayableDirector> baseTimeline;
    engine::Ref<engine::Node> bubbleExplosionParticle;
    std::vector<BubbleExplosionData> bubbleExplosionData;  // filled on creation

    void Awake() override;
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    int _prevFrame = 0;
};

}  // namespace Dudera2020Bubble

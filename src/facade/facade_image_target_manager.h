#pragma once
// The facade target: while it is tracked, its character animations play one
// after the other in `_players` order, the next shown and started when one
// finishes, round again after the last. Lost, every animation is hidden and
// rewound. The scene binds the target's found and lost events to the handlers.
#include "facade/timeline_animation_player.h"
#include "platform/core/engine.h"

class FacadeImageTargetManager : public engine::Behaviour {
    VZ_BEHAVIOUR(FacadeImageTargetManager)
  public:
    void handleTrackerFound();
    void handleTrackerLost();

    void Awake() override;
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;
    void DescribeHandlers(engine::HandlerList& h) override;

  private:
    engine::CheckedList<engine::Ref<TimelineAnimationPlayer>> _players;  // authored
    int _currentIndex = 0;
    bool _isTracked = false;
    void showNextFacadeVombel();
    void hideAllFacadeVombel();
};

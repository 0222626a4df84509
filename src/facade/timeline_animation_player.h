#pragma once
// One character animation of the facade: the timeline director on this node
// and the nodes "Container" and "CamContainer" below it that hold what the
// animation shows. It reports whether the timeline has really been playing
// (its clock seen at 2 s or more) and whether it has since come to its end
// (the director seen paused).
#include "platform/core/engine.h"
#include "platform/timeline/playable_director.h"

class TimelineAnimationPlayer : public engine::Behaviour {
    VZ_BEHAVIOUR(TimelineAnimationPlayer)
  public:
    static constexpr int PLAYED_DETECT_SEC = 2;

    bool isPlayed() const { return _isPlayed; }
    bool isFinished() const { return _isFinished; }
    // Both reset the flags and the director's time to 0.
    void play();
    void stop();
    // CamContainer first, then Container; a missing one is skipped.
    void show();
    void hide();

    void Awake() override;
    void Update() override;

  private:
    engine::Ref<engine::PlayableDirector> _playableDirector;
    engine::Ref<engine::Node> _container;
    engine::Ref<engine::Node> _camContainer;
    bool _isPlayed = false;
    bool _isFinished = false;
    // The nodes are looked up on creation; a manager that wakes first and
    // calls show or hide has them looked up then.
    bool _found = false;
    void _findNodes();
};

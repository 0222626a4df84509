#pragma once
// What the scenes that end by themselves (group A, and group B's subclasses)
// share: the animator whose state "CINEMA_4D____" on layer 0 plays from `_time`
// (always 0: every play starts at the beginning), the routine that raises
// OnEnd once that state has played through, and the scene's sound.
#include "platform/anim/animator.h"
#include "platform/media/audio_source.h"
#include "platform/routine/routine_runner.h"

template <class Base>
class AnimatedScene : public Base {
  public:
    engine::Ref<engine::Animator> animator;

  protected:
    void StartAnimation() {
        animator->SetEnabled(true);
        animator->Play("CINEMA_4D____", 0, _time);
        _checkCroutine = engine::StartCoroutine(this, CheckAnimatorPlaystate());
    }
    void StopAnimation() {
        if (_checkCroutine) engine::StopCoroutine(this, _checkCroutine);
        animator->SetEnabled(false);
        _time = 0;
    }
    // Displays count from 1: an odd number stays, an even n becomes n - 1. The
    // remainder takes the sign of the dividend, as C++'s % does.
    int OddDisplayOfPair(int displayId_) const { return displayId_ - ((this->_displayId + 1) % 2); }

    engine::Ref<engine::AudioSource> audioSource;

  private:
    // Raises OnEnd at most once per play: in the first frame in which the
    // state's normalized time is 1 or more.
    engine::Routine CheckAnimatorPlaystate() {
        co_await engine::WaitWhile{
            [this] { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1; }};
        this->OnEnd_();
    }

    engine::RoutineHandle _checkCroutine;
    float _time = 0;
};

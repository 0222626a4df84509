#pragma once
// The VAT clip's run-time behaviour: shows its loader while the clip plays,
// hides it when the clip stops (pause, stop or leaving the clip), and sets the
// loader's frame from the clip's local time at 30 frames per second.
#include "platform/core/ref.h"
#include "platform/timeline/timeline_clip_behaviour.h"
#include "vat/fwd.h"

class PlayableBehaviourVATPlayer : public engine::TimelineClipBehaviour {
  public:
    static constexpr double FRAMES_PER_SECOND = 30.0;

    void vatLoader(VATLoader* loader);

    void OnClipPlay(const engine::ClipFrame& frame) override;
    void OnClipPause(const engine::ClipFrame& frame) override;
    void PrepareFrame(const engine::ClipFrame& frame) override;

  private:
    // An unresolved or destroyed loader ends the notification with the
    // engine's missing-reference error.
    engine::Ref<VATLoader> _vatLoader;
};

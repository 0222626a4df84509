#pragma once
// An on-screen frame-rate counter: the mean of the per-frame rates over
// intervals of `m_updateInterval` seconds, drawn as a red label "FPS: 30.00".
// An interval ends with the first frame that uses up its time, so the first
// frame already publishes its own rate.
#include "platform/core/engine.h"
#include "platform/ui/gui_style.h"

class FpsCounterScript : public engine::Behaviour {
    VZ_BEHAVIOUR(FpsCounterScript)
  public:
    FpsCounterScript() { _wantsGui = true; }

    void Start() override;
    void Update() override;
    void OnGUI() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    float m_updateInterval = 0.5f;
    float m_accum = 0;
    int32_t m_frames = 0;
    float m_timeleft = 0;
    float m_fps = 0;
    engine::GUIStyle style;
    engine::GUIStyleState stylestate;
    int32_t fontsize = 50;
};

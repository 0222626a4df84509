#include "misc/fps_counter_script.h"

#include <cstdio>

#include "platform/ui/gui.h"

void FpsCounterScript::Start() {
    style = engine::GUIStyle();
    style.fontSize = fontsize;
    stylestate = engine::GUIStyleState();
    stylestate.textColor = engine::Color{1, 0, 0, 1};
    style.normal = stylestate;
}

void FpsCounterScript::Update() {
    const float dt = engine::Time::deltaTime();
    // A paused frame (time scale 0) has no rate: counted, it would make the
    // mean 0/0 and the label "nan" for a whole interval.
    if (dt <= 0) return;
    m_timeleft -= dt;
    m_accum += engine::Time::timeScale() / dt;
    ++m_frames;
    if (m_timeleft <= 0) {
        m_fps = m_accum / static_cast<float>(m_frames);
        m_timeleft = m_updateInterval;
        m_accum = 0;
        m_frames = 0;
    }
}

void FpsCounterScript::OnGUI() {
    char text[48];
    std::snprintf(text, sizeof text, "FPS: %.2f", static_cast<double>(m_fps));
    engine::GUI::Label(engine::Rect(50, 50, 100, 50), text, style);
}

void FpsCounterScript::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("m_updateInterval", m_updateInterval);
}

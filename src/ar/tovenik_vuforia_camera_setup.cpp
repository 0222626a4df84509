/*
 * Start publishes this object through `instance`, registers for the session's start and pause
 * events and sets the frame rate. The focus mode is not set in Start itself but in the callbacks.
 */
#include "ar/tovenik_vuforia_camera_setup.h"

#include "platform/ar/ar_session.h"

namespace {
constexpr int TARGET_FRAME_RATE = 30;
}

void TovenikVuforiaCameraSetup::Start() {
    instance = engine::Ref<TovenikVuforiaCameraSetup>(this);
    auto& session = engine::ar::ArSession::Current();
    session.RegisterARStartedCallback(this, [this] { OnVuforiaStarted(); });
    session.RegisterOnPauseCallback(this, [this](bool paused) { OnPaused(paused); });
    engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
}

void TovenikVuforiaCameraSetup::OnVuforiaStarted() {
    // A device without continuous auto-focus keeps its mode; nothing to retry.
    engine::ar::ArSession::Current().SetFocusMode(engine::ar::FocusMode::ContinuousAuto);
}

// The flag is false on a resume, the one case that requests the focus mode; a pause changes
// nothing.
void TovenikVuforiaCameraSetup::OnPaused(bool paused) {
    if (!paused) engine::ar::ArSession::Current().SetFocusMode(engine::ar::FocusMode::ContinuousAuto);
}

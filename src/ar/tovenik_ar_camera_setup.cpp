/*
 * Start publishes this object, hooks two session events and sets the frame rate; from then on the
 * callbacks ask for continuous auto-focus, once AR has started and at each resume.
 */
#include "ar/tovenik_ar_camera_setup.h"

#include "platform/ar/ar_session.h"

namespace {
constexpr int TARGET_FRAME_RATE = 30;
}

void TovenikARCameraSetup::Start() {
    instance = engine::Ref<TovenikARCameraSetup>(this);
    auto& session = engine::ar::ArSession::Current();
    session.RegisterARStartedCallback(this, [this] { OnARStarted(); });
    session.RegisterOnPauseCallback(this, [this](bool paused) { OnPaused(paused); });
    engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
}

void TovenikARCameraSetup::OnARStarted() {
    // A device without continuous auto-focus keeps its mode; nothing to retry.
    engine::ar::ArSession::Current().SetFocusMode(engine::ar::FocusMode::ContinuousAuto);
}

// Receives true for a pause and false for a resume; only the resume sets the mode again.
void TovenikARCameraSetup::OnPaused(bool paused) {
    if (!paused)
        engine::ar::ArSession::Current().SetFocusMode(engine::ar::FocusMode::ContinuousAuto);
}

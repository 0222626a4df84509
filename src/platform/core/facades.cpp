/*
 * Forwards static calls to the World that World::Require returns, looked up anew on each call and
 * never cached. Time and frame rate live in the World's time record, while the splash screen and
 * vibration depend on services that its context may not hold.
 */
#include "platform/core/facades.h"

#include "platform/core/handheld_service.h"
#include "platform/core/splash_screen_service.h"
#include "platform/core/world.h"

namespace engine {

float Time::deltaTime() {
    return static_cast<float>(World::Require().time().deltaTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(World::Require().time().unscaledDeltaTime);
}
float Time::time() {
    return static_cast<float>(World::Require().time().time);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(World::Require().time().realtimeSinceStartup);
}
float Time::timeScale() {
    return static_cast<float>(World::Require().time().timeScale);
}
void Time::SetTimeScale(float scale) {
    World::Require().time().timeScale = scale;
}
int Time::frameCount() {
    return static_cast<int>(World::Require().time().frameCount);
}

int Application::targetFrameRate() {
    return World::Require().time().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    World::Require().time().targetFrameRate = fps;
}
bool Application::isQuitting() {
    return World::Require().isQuitting();
}
void Application::Quit() {
    World::Require().Quit();
}

bool SplashScreen::isFinished() {
    const auto* splash = World::Require().context().find<SplashScreenService>();
    // With no service present the splash counts as finished, so code waiting for it is not held
    // up.
    return !splash || splash->finished;
}

void Handheld::Vibrate() {
    World& w = World::Require();
    // Without a HandheldService the call does nothing.
    if (auto* handheld = w.context().find<HandheldService>())
        handheld->Vibrate(w.time().frameCount);
}

}  // namespace engine

#pragma once
// Facades in the style of the behaviours' code, on the World of this thread.
#include <cstdint>

namespace engine {

struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();
};

struct Application {
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool isQuitting();
    static void Quit();
};

struct SplashScreen {
    // True unless the World's SplashScreenService says it still shows.
    static bool isFinished();
};

struct Handheld {
    // Recorded by the World's HandheldService (count and frames); no device to
    // shake offline.
    static void Vibrate();
};

}  // namespace engine

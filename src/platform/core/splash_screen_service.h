#pragma once
// Whether the platform's splash screen is still showing, for SplashScreen
// (facades.h). A World without this service shows no splash screen.
namespace engine {

class SplashScreenService {
  public:
    bool finished = true;
};

}  // namespace engine

#pragma once
// The slope example (examples/slope) loaded into a World the way the player
// loads it, on the recording device: its scene, and on request its recorded
// walk attached as the tracking source.
#include "example_world.h"

namespace vztest {

inline std::filesystem::path SlopeExample() {
    return std::filesystem::path(VUZ_SOURCE_DIR) / "examples/slope";
}
inline const char* SLOPE_SCENE = "scenes/slope.scene.json";
inline const char* SLOPE_SESSION = "session/walk.json";

class SlopeExampleTest : public ExampleWorldTest {
  protected:
    SlopeExampleTest() : ExampleWorldTest(SlopeExample()) {}
    void LoadScene() { LoadExampleScene(SLOPE_SCENE); }
    engine::ar::Session LoadSceneWithWalk() {
        return LoadExampleSceneWithSession(SLOPE_SCENE, SLOPE_SESSION);
    }
};

}  // namespace vztest

#pragma once
// The facade example (examples/facade) loaded into a World the way the player
// loads it, on the recording device: its start scene (the scene cycling tool,
// which loads the facade scenes) with its recorded walk attached.
#include "example_world.h"

namespace vztest {

inline std::filesystem::path FacadeExample() {
    return std::filesystem::path(VUZ_SOURCE_DIR) / "examples/facade";
}
inline const char* FACADE_START_SCENE = "scenes/facade_seq.scene.json";
inline const char* FACADE_SESSION = "session/walk.json";

class FacadeExampleTest : public ExampleWorldTest {
  protected:
    FacadeExampleTest() : ExampleWorldTest(FacadeExample()) {}
    engine::ar::Session LoadWithWalk() {
        return LoadExampleSceneWithSession(FACADE_START_SCENE, FACADE_SESSION);
    }
};

}  // namespace vztest

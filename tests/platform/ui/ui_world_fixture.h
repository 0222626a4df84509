#pragma once
// A World with the two services the UI needs, and no other: the input state
// (taps on buttons) and the UI state (glyph atlases, the GUI's label queue).
#include "platform/input/input_state.h"
#include "platform/ui/ui_context.h"
#include "support/core_world_fixture.h"

namespace vztest {

inline void InstallUiServices(engine::World& world) {
    engine::InputState::Install(world);
    engine::UIContext::Install(world);
}

class UIWorldTest : public CoreWorldTest {
  protected:
    UIWorldTest() { InstallUiServices(world); }
};

}  // namespace vztest

/*
 * Steps a world through six frames of scripted input and checks what a behaviour reads through the
 * static Input facade. A hook in the Events phase feeds the world's InputState, then Poller's
 * Update turns the facade's answers into one string for that frame. The hook has to run before
 * Update, or a press would show up a frame late.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input_state.h"
#include "support/core_world_fixture.h"

namespace vztest {

namespace {
// Polls the Input facade every frame, as the behaviours do.
class Poller : public engine::Behaviour {
    VZ_BEHAVIOUR(Poller)
  public:
    std::vector<std::string> seen;
    void Update() override {
        std::string s;
        if (engine::Input::GetMouseButtonDown(0)) s += "down ";
        if (engine::Input::GetMouseButtonDown(1)) s += "right ";
        if (engine::Input::GetKeyDown("space")) s += "space ";
        if (engine::Input::GetKeyDown("N")) s += "n ";
        const glm::vec2 p = engine::Input::mousePosition();
        s += std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
        seen.push_back(s);
    }
};
}  // namespace

// The input state is the one service these tests need.
class InputTest : public CoreWorldTest {
  protected:
    InputTest() { engine::InputState::Install(world); }
};

TEST_F(InputTest, PressesHoldForTheFrameTheyArriveInOnly) {
    auto* poller = Node("Poller")->AddComponent<Poller>();
    // What a source delivers, by frame, in the Events phase.
    const engine::Registration source =
        world.AddFrameHook(engine::FramePhase::Events, [](engine::World& w) {
            engine::InputState& in = engine::InputState::Of(w);
            // frameCount is 1 in the first frame, so the press of case 2 appears in the second
            // string.
            switch (w.time().frameCount) {
                case 2:
                    in.PressPointer({10, 20});
                    break;
                case 3:
                    // Pressed as "Space" and "n" but polled as "space" and "N": case does not
                    // matter.
                    in.PressKey("Space");
                    in.PressKey("n");
                    break;
                case 5:
                    // Without a position the pointer stays where it was, at 10,20.
                    in.PressPointer();
                    break;
                default:
                    break;
            }
        });
    Frames(6);
    EXPECT_EQ(poller->seen, (std::vector<std::string>{"0,0", "down 10,20", "space n 10,20", "10,20",
                                                      "down 10,20", "10,20"}));
}

}  // namespace vztest

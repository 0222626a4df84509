/*
 * Tests that a pointer press reaches a button's handler only when it lands on the button's image
 * as drawn. SetUp binds the button to a counting behaviour, and TapAt stores a point for the next
 * frame. A hook in the Events phase turns that point into a press during the frame, and the tests
 * then read the counter.
 */
#include "platform/ui/ui_button.h"

#include <gtest/gtest.h>

#include "platform/input/input_state.h"
#include "platform/render/render_texture.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_world_fixture.h"

namespace vztest {

// A button whose image covers the bottom-right quarter of a 100 x 200 screen,
// bound to a counter.
class ButtonPress : public UIWorldTest {
  protected:
    struct Counter : engine::Behaviour {
        VZ_BEHAVIOUR(Counter)
        int presses = 0;
        void DescribeHandlers(engine::HandlerList& h) override {
            h.push_back({"Press", false, [this](int) { ++presses; }});
        }
    };
    engine::UIButton* button = nullptr;
    Counter* counter = nullptr;
    std::optional<glm::vec2> tapAt;
    engine::Registration tapHook;

    void SetUp() override {
        engine::Screen::SetSize(100, 200);
        engine::Node* n = Node("Button");
        auto* image = n->AddComponent<engine::UIImage>();
        // On this screen the anchors give x from 50 to 100 and y from 0 to 100, with y counted
        // from the bottom.
        image->rect.anchorMin = {0.5f, 0.0f};
        image->rect.anchorMax = {1.0f, 0.5f};
        button = n->AddComponent<engine::UIButton>();
        counter = Node("Target")->AddComponent<Counter>();
        button->onClick.AddBinding({counter, "Press"});
        tapHook = world.AddFrameHook(engine::FramePhase::Events, [this](engine::World& w) {
            if (tapAt) engine::InputState::Of(w).PressPointer(*tapAt);
            // Cleared once used, so a tap presses in one frame and not in the frames after it.
            tapAt.reset();
        });
        // Runs one frame with no tap, before the first test taps.
        Frame();
    }
    void TapAt(glm::vec2 p) {
        tapAt = p;
        Frame();
    }
};

TEST_F(ButtonPress, ATapOnTheImagePressesAndOneElsewhereDoesNot) {
    struct Case {
        glm::vec2 at;
        int presses;
    } cases[] = {{{75, 50}, 1}, {{25, 50}, 0}, {{75, 150}, 0}, {{99, 1}, 1}};
    int expected = 0;
    for (const Case& c : cases) {
        TapAt(c.at);
        // The counter is never reset, so the expected number adds up over the cases.
        expected += c.presses;
        EXPECT_EQ(counter->presses, expected) << c.at.x << "," << c.at.y;
    }
}

// The image is 50 x 100 about (75, 50): turned a quarter it lies 100 x 50,
// halved it is 25 x 50; a tap counts where the image is drawn.
TEST_F(ButtonPress, ATapFollowsTheImageAsItsNodeIsTurnedAndScaled) {
    struct Case {
        const char* name;
        glm::vec3 eulerDegrees, scale;
        glm::vec2 at;
        int presses;
    } cases[] = {
        {"turned, beside the unturned image", {0, 0, 90}, {1, 1, 1}, {30, 50}, 1},
        {"turned, above the turned image", {0, 0, 90}, {1, 1, 1}, {75, 90}, 0},
        {"halved, at its centre", {0, 0, 0}, {0.5f, 0.5f, 1}, {75, 50}, 1},
        {"halved, near the unscaled edge", {0, 0, 0}, {0.5f, 0.5f, 1}, {55, 50}, 0},
    };
    for (const Case& c : cases) {
        button->node()->SetLocalEulerAngles(c.eulerDegrees);
        button->node()->SetLocalScale(c.scale);
        const int before = counter->presses;
        TapAt(c.at);
        EXPECT_EQ(counter->presses - before, c.presses) << c.name;
    }
}

TEST_F(ButtonPress, AnInactiveOrNonInteractableButtonIgnoresTaps) {
    button->interactable = false;
    TapAt({75, 50});
    // Restored before the node is switched off, so that each of the two conditions has to block a
    // tap by itself.
    button->interactable = true;
    button->node()->SetActive(false);
    TapAt({75, 50});
    EXPECT_EQ(counter->presses, 0);
    button->node()->SetActive(true);
    TapAt({75, 50});
    EXPECT_EQ(counter->presses, 1);
}

}  // namespace vztest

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
        image->rect.anchorMin = {0.5f, 0.0f};
        image->rect.anchorMax = {1.0f, 0.5f};
        button = n->AddComponent<engine::UIButton>();
        counter = Node("Target")->AddComponent<Counter>();
        button->onClick.AddBinding({counter, "Press"});
        tapHook = world.AddFrameHook(engine::FramePhase::Events, [this](engine::World& w) {
            if (tapAt) engine::InputState::Of(w).PressPointer(*tapAt);
            tapAt.reset();
        });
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
        expected += c.presses;
        EXPECT_EQ(counter->presses, expected) << c.at.x << "," << c.at.y;
    }
}

TEST_F(ButtonPress, AnInactiveOrNonInteractableButtonIgnoresTaps) {
    button->interactable = false;
    TapAt({75, 50});
    button->interactable = true;
    button->node()->SetActive(false);
    TapAt({75, 50});
    EXPECT_EQ(counter->presses, 0);
    button->node()->SetActive(true);
    TapAt({75, 50});
    EXPECT_EQ(counter->presses, 1);
}

}  // namespace vztest

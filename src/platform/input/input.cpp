#include "platform/input/input.h"

#include "platform/core/world.h"
#include "platform/input/input_state.h"

namespace engine {

namespace {
// A World without an input state has no input: nothing is ever pressed.
InputState* State() {
    return World::Require().context().find<InputState>();
}
}  // namespace

bool Input::GetMouseButtonDown(int button) {
    InputState* s = State();
    return button == 0 && s && s->pointerDown();
}

bool Input::GetKeyDown(const std::string& key) {
    InputState* s = State();
    return s && s->keyDown(key);
}

glm::vec2 Input::mousePosition() {
    InputState* s = State();
    return s ? s->pointerPosition() : glm::vec2(0.0f);
}

}  // namespace engine

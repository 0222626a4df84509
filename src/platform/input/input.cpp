#include "platform/input/input.h"

#include "platform/core/world.h"
#include "platform/input/input_state.h"

namespace engine {

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && InputState::Of(World::Require()).pointerDown();
}

bool Input::GetKeyDown(const std::string& key) { return InputState::Of(World::Require()).keyDown(key); }

glm::vec2 Input::mousePosition() { return InputState::Of(World::Require()).pointerPosition(); }

}  // namespace engine

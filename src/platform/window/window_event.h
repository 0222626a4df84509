#pragma once
// What the user did to a window since it was last asked: a tap (the primary
// mouse button, or a touch, going down on the picture), a key going down, the
// window's close, or the window losing or regaining the input focus.
#include <glm/glm.hpp>
#include <string>

namespace engine::window {

struct WindowEvent {
    enum class Kind { Tap, Key, Close, FocusLost, FocusGained };
    Kind kind = Kind::Tap;
    // Tap: picture pixels from the bottom-left, as the engine's input has them.
    glm::vec2 position{0.0f};
    // Key: its name as session files write it ("space", "n", "1", "return", "f1").
    std::string key;
};

}  // namespace engine::window

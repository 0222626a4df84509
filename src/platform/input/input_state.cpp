/*
 * Holds one frame's presses and drops them lazily: nothing resets the state at a frame's end, but
 * presses and press queries go through Sync first. Key names are lowercased both when stored and
 * when asked for.
 */
#include "platform/input/input_state.h"

#include <algorithm>
#include <cctype>

#include "platform/core/world.h"

namespace engine {

namespace {
std::string Lower(std::string s) {
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

InputState& InputState::Install(World& world) {
    return world.context().install<InputState>(world);
}

InputState& InputState::Of(World& world) {
    return world.context().require<InputState>();
}

// A key pressed in frame 5 answers throughout frame 5; the first call in frame 6 sees the count
// differ and clears it. The pointer position is left alone.
void InputState::Sync() {
    const uint64_t frame = _world.time().frameCount;
    if (frame == _frame) return;
    _frame = frame;
    _pointerDown = false;
    _keys.clear();
}

void InputState::PressPointer() {
    Sync();
    _pointerDown = true;
}

void InputState::PressPointer(glm::vec2 position) {
    PressPointer();
    _pointerPosition = position;
}

void InputState::PressKey(const std::string& key) {
    Sync();
    _keys.insert(Lower(key));
}

bool InputState::pointerDown() {
    Sync();
    return _pointerDown;
}

bool InputState::keyDown(const std::string& key) {
    Sync();
    return _keys.contains(Lower(key));
}

}  // namespace engine

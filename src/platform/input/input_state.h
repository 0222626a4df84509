#pragma once
// The input of the current frame, per World: whether the primary pointer went
// down, which keys went down, and where the pointer last was. Sources (a
// session replay, a test's Events hook) fill it during a frame; what they press
// holds for that frame only and is gone in the next one. The Input facade
// (input.h) reads it.
#include <cstdint>
#include <glm/glm.hpp>
#include <set>
#include <string>

#include "platform/core/fwd.h"

namespace engine {

class InputState {
  public:
    // Makes the World's input state (the World owns it); returns the one there
    // is when called again. The program that makes the World installs it.
    static InputState& Install(World& world);
    // The World's input state; an EngineError when none is installed.
    static InputState& Of(World& world);
    explicit InputState(World& world) : _world(world) {}

    void PressPointer();
    void PressPointer(glm::vec2 position);
    // Key names are compared without regard to case ("Space" is "space").
    void PressKey(const std::string& key);

    bool pointerDown();
    bool keyDown(const std::string& key);
    // Screen pixels from the bottom-left; kept across frames.
    glm::vec2 pointerPosition() const { return _pointerPosition; }

  private:
    // Forgets the presses of an earlier frame.
    void Sync();
    World& _world;
    uint64_t _frame = 0;
    bool _pointerDown = false;
    std::set<std::string> _keys;
    glm::vec2 _pointerPosition{0.0f};
};

}  // namespace engine

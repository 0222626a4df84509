#pragma once
// Input polled once a frame: the primary pointer going down, keys going down.
// The program feeds it (a recorded session's taps and key presses).
#include <glm/glm.hpp>
#include <string>

namespace engine {

struct Input {
    // Button 0 is the primary pointer (first touch, left mouse button).
    static bool GetMouseButtonDown(int button);
    // Key names as the session file writes them: "space", "a", "1", "return", ...
    static bool GetKeyDown(const std::string& key);
    static glm::vec2 mousePosition();
};

}  // namespace engine

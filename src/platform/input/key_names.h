#pragma once
// The names keys go by in session files and the Input facade: SDL's key
// names lowercased ("a", "1", "space", "return", "f1", "left shift", ...).
// A recorded key must be one of them, or no behaviour could ever hear it.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Every key name, lowercased.
const std::vector<std::string>& KeyNames();
// Case does not matter ("Space" is "space").
bool IsKeyName(std::string_view name);

}  // namespace engine

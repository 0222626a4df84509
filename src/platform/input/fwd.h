#pragma once
// The input module's names, declared.
namespace engine {

struct Input;
class InputState;

}  // namespace engine

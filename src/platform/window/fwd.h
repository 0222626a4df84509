#pragma once
// The window back end's names, declared.
namespace engine::window {

struct WindowEvent;
class Window;

}  // namespace engine::window

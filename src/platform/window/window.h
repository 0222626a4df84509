#pragma once
// A desktop window that shows pictures rendered elsewhere (the GL device
// renders offscreen; the window only presents), through SDL. The picture is
// scaled to the window, keeping its shape; taps are given in the picture's
// pixels however the window is sized. One window per process.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/image.h"
#include "platform/window/window_event.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine::window {

class Window {
  public:
    // Opens a window of `width` x `height` pixels showing a black picture of
    // that size; nullptr with `error` set when there is no display to open it
    // on (or SDL cannot start).
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                        std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows `picture` (rows from the top); a picture of another size than the
    // last one changes the window's logical size. With `shown`, also reads back
    // what the window now shows, at the window's own size.
    void Present(const Image& picture, Image* shown = nullptr);
    // What happened since the last call, in order. Taps outside the picture
    // (on the bars around it in a window of another shape) are left out.
    std::vector<WindowEvent> Poll();
    // "SDL 2.26.5, x11, software renderer", for the log.
    const std::string& description() const { return _description; }

  private:
    Window() = default;
    void Resize(int width, int height);
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    int _width = 0, _height = 0;
    std::string _description;
};

}  // namespace engine::window

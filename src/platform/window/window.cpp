#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace engine::window {

namespace {

const char* NO_DISPLAY = "cannot open a window: no display";
const char* RUN_HEADLESS = "on a machine without one, run under xvfb-run";

std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// SDL's key names lowercased are the names session files and the Input facade
// use ("Space" is "space", "Return" is "return", "F1" is "f1").
std::string KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     std::string& error) {
    // The pictures arrive in memory: SDL's software renderer copies them to
    // the window without a second GL context beside the device's (a user's
    // SDL_RENDER_DRIVER still wins).
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a display SDL would fall back to a driver that shows nothing
    // (after the display libraries' own complaints): a window nobody sees is
    // no window. A driver the user names in SDL_VIDEODRIVER is theirs to pick.
    const std::string named = Environment("SDL_VIDEODRIVER");
    const std::string x11 = Environment("DISPLAY"), wayland = Environment("WAYLAND_DISPLAY");
    if (named.empty() && x11.empty() && wayland.empty())
        return error = std::string(NO_DISPLAY) + " (DISPLAY and WAYLAND_DISPLAY are not set; " +
                       RUN_HEADLESS + ")",
               nullptr;
    // Only the kind of display the environment names is tried, so that one
    // that cannot be reached is said so, without the other kind's probe.
    if (named.empty() && x11.empty() != wayland.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x11.empty() ? "wayland" : "x11");
    const std::string reach = named.empty() ? " '" + (x11.empty() ? wayland : x11) + "'" : "";
    // A Wayland display named by its socket's name lives in XDG_RUNTIME_DIR;
    // without that the client library would only complain on stderr.
    if (named.empty() && x11.empty() && wayland[0] != '/' && Environment("XDG_RUNTIME_DIR").empty())
        return error = std::string(NO_DISPLAY) + ": cannot reach the display" + reach +
                       " (XDG_RUNTIME_DIR is not set; " + RUN_HEADLESS + ")",
               nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string(NO_DISPLAY) + ": cannot reach the display" + reach + " (" +
                SDL_GetError() + "; " + RUN_HEADLESS + ")";
        SDL_Quit();
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (named.empty() && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return error = std::string(NO_DISPLAY) + ": cannot reach the display" + reach + " (" +
                       RUN_HEADLESS + ")",
               nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  width, height, SDL_WINDOW_RESIZABLE);
    if (!w->_window) return error = SdlError("cannot open a window"), nullptr;
    w->_renderer = SDL_CreateRenderer(w->_window, -1, 0);
    if (!w->_renderer) return error = SdlError("cannot draw in the window"), nullptr;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w->_renderer, &info);
    SDL_version v{};
    SDL_GetVersion(&v);
    w->_description = "SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                      std::to_string(v.patch) + ", " + SDL_GetCurrentVideoDriver() + ", " +
                      info.name + " renderer";
    w->Resize(width, height);
    if (!w->_texture) return error = SdlError("cannot make the window's picture"), nullptr;
    w->Present(Image(width, height));
    return w;
}

Window::~Window() {
    if (_texture) SDL_DestroyTexture(_texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void Window::Resize(int width, int height) {
    if (_texture) SDL_DestroyTexture(_texture);
    _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    // Mouse positions then arrive in the picture's pixels, whatever the
    // window's size.
    SDL_RenderSetLogicalSize(_renderer, width, height);
    _width = width;
    _height = height;
}

void Window::Present(const Image& picture, Image* shown) {
    if (picture.empty()) return;
    if (picture.width != _width || picture.height != _height) Resize(picture.width, picture.height);
    SDL_UpdateTexture(_texture, nullptr, picture.rgba.data(), picture.width * 4);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
    if (shown) {
        // Read before the swap: afterwards the back buffer is undefined.
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        *shown = Image(w, h);
        SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shown->rgba.data(), w * 4);
    }
    SDL_RenderPresent(_renderer);
}

std::vector<WindowEvent> Window::Poll() {
    std::vector<WindowEvent> events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:  // the last window's close, or Ctrl+C
                events.push_back({WindowEvent::Kind::Close, {}, {}});
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    events.push_back({WindowEvent::Kind::FocusLost, {}, {}});
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    events.push_back({WindowEvent::Kind::FocusGained, {}, {}});
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A touch comes as a left button too.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.x >= 0 && e.button.x < _width &&
                    e.button.y >= 0 && e.button.y < _height) {
                    // The pixel's centre, counted from the bottom-left.
                    const glm::vec2 at(float(e.button.x) + 0.5f,
                                       float(_height - e.button.y) - 0.5f);
                    events.push_back({WindowEvent::Kind::Tap, at, {}});
                }
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat)
                    events.push_back({WindowEvent::Kind::Key, {}, KeyName(e.key.keysym.sym)});
                break;
            default:
                break;
        }
    }
    return events;
}

}  // namespace engine::window

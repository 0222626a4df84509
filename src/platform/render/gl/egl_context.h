#pragma once
// An OpenGL ES 3.1 context on EGL without a window: Mesa's surfaceless
// platform when the driver offers it, else a 1 x 1 pbuffer on the default
// display. Rendering goes to framebuffer objects either way.
#include <string>

namespace engine::render {

class EglContext {
  public:
    // Throws EngineError with EGL's reason when neither way works.
    EglContext();
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Makes this context current on the calling thread when it is not.
    void MakeCurrent();
    // "surfaceless" or "pbuffer".
    const std::string& platform() const { return _platform; }

  private:
    void* _display = nullptr;
    void* _context = nullptr;
    void* _surface = nullptr;
    std::string _platform;
};

}  // namespace engine::render

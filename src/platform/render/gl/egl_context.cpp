/*
 * Gets an OpenGL ES 3.1 context without a window: first on Mesa's surfaceless platform, then on
 * the default display with a tiny pbuffer. Open fills an Attempt step by step, and Release undoes
 * as much of it as exists, both after a failed step and from the destructor. The user counts sit
 * in one unlocked map for the whole process, so contexts must be opened and closed by one thread
 * at a time.
 */
#include "platform/render/gl/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <map>

#include "platform/core/errors.h"

namespace engine::render {

namespace {

// eglTerminate ends every context of a display, and EGL hands out one display
// per platform: count the users so that a second device keeps working.
std::map<EGLDisplay, int>& DisplayUsers() {
    static std::map<EGLDisplay, int> users;
    return users;
}

std::string EglErrorText(const char* what) {
    char code[16];
    // eglGetError reports on the thread's latest EGL call and resets the code, so this must run
    // before any other EGL call.
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    // Accepts whole names only. EGL_KHR_image is not found inside EGL_KHR_image_base, because the
    // match must end at a space or at the end of the list; the search then goes on one character
    // later.
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Keeps the GL drivers that EGL has loaded (Mesa's "*_dri.so") mapped for the
// life of the process. eglTerminate would unload them with the last display;
// a driver keeps a few allocations of its own in its globals, and once it is
// unmapped the leak checker can no longer tell whose they are (the project's
// suppression names the driver). A later device also skips reloading it.
void PinLoadedDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            // RTLD_NOLOAD loads nothing new and RTLD_NODELETE marks the library already there as
            // permanent, so the handle need not be kept.
            if (name && std::strstr(name, "_dri.so"))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// A display is stored here only once it has been initialised and counted; Release relies on that
// to know whether it has a user to take off.
struct Attempt {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    std::string error;
};

void Release(Attempt& a) {
    if (a.display == EGL_NO_DISPLAY) return;
    // Unbinds first, since EGL puts off destroying a context while it is current. This clears the
    // thread's current context whichever it was, so another EglContext needs MakeCurrent before
    // its next GL call.
    eglMakeCurrent(a.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (a.surface != EGL_NO_SURFACE) eglDestroySurface(a.display, a.surface);
    if (a.context != EGL_NO_CONTEXT) eglDestroyContext(a.display, a.context);
    // With two users the first release leaves the display running and the second terminates it.
    if (--DisplayUsers()[a.display] == 0) {
        DisplayUsers().erase(a.display);
        eglTerminate(a.display);
    }
    a = Attempt{};
}

// Initialises `display` and makes an ES 3.1 context current on it, with a
// pbuffer unless the display can go without a surface.
bool Open(Attempt& a, EGLDisplay display, bool wantSurfaceless) {
    a.display = EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY) {
        a.error = "no display";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        a.error = EglErrorText("eglInitialize");
        return false;
    }
    a.display = display;
    // Counted straight after eglInitialize succeeds, so that the Release on each failure path
    // below has a matching count. Initialising a display again does not nest, and a single
    // eglTerminate would end it for everyone.
    ++DisplayUsers()[display];
    PinLoadedDrivers();
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        a.error = EglErrorText("eglBindAPI(EGL_OPENGL_ES_API)");
        Release(a);
        return false;
    }
    const bool surfaceless =
        wantSurfaceless &&
        HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint withPbuffer[] = {EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES3_BIT,
                                  EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
    // The surface type is given as 0 because EGL's default asks for window support, which a
    // surfaceless display may not have.
    const EGLint anySurface[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, hence the test of count. The pbuffer
    // configuration is tried first even for surfaceless use; the looser one serves only when no
    // surface is needed.
    if (!eglChooseConfig(display, withPbuffer, &config, 1, &count) || count == 0) {
        if (!surfaceless || !eglChooseConfig(display, anySurface, &config, 1, &count) ||
            count == 0) {
            a.error = "no OpenGL ES 3 configuration";
            Release(a);
            return false;
        }
    }
    // The configuration only promises ES 3, so a driver limited to 3.0 is turned away here.
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1,
                                     EGL_NONE};
    a.context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (a.context == EGL_NO_CONTEXT) {
        a.error = EglErrorText("eglCreateContext(OpenGL ES 3.1)");
        Release(a);
        return false;
    }
    if (!surfaceless) {
        // One pixel is enough to make the context current.
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        a.surface = eglCreatePbufferSurface(display, config, size);
        if (a.surface == EGL_NO_SURFACE) {
            a.error = EglErrorText("eglCreatePbufferSurface");
            Release(a);
            return false;
        }
    }
    // In the surfaceless case a.surface is still EGL_NO_SURFACE, which the extension checked above
    // permits.
    if (!eglMakeCurrent(display, a.surface, a.surface, a.context)) {
        a.error = EglErrorText("eglMakeCurrent");
        Release(a);
        return false;
    }
    return true;
}

}  // namespace

EglContext::EglContext() {
    Attempt a;
    std::string why;
    // Asking without a display returns the client extensions, or null where EGL has none;
    // HasExtension takes null as not found.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    bool ok = false;
    // Both tests are needed: eglGetProcAddress may return a pointer even for a function that is
    // not supported.
    if (getPlatformDisplay && HasExtension(client, "EGL_MESA_platform_surfaceless")) {
        ok =
            Open(a, getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr),
                 true);
        if (ok)
            _platform = "surfaceless";
        else
            why = "surfaceless: " + a.error + "; ";
    } else {
        why = "surfaceless: not offered; ";
    }
    if (!ok) {
        ok = Open(a, eglGetDisplay(EGL_DEFAULT_DISPLAY), false);
        if (ok)
            _platform = "pbuffer";
        else
            why += "default display: " + a.error;
    }
    if (!ok) throw EngineError("no OpenGL ES 3.1 context on EGL (" + why + ")");
    // Attempt has no destructor, so the handles stay open and this object now owns them.
    _display = a.display;
    _context = a.context;
    _surface = a.surface;
}

EglContext::~EglContext() {
    Attempt a{_display, _context, _surface, {}};
    Release(a);
}

void EglContext::MakeCurrent() {
    // The current context belongs to the calling thread, so this skips the switch only if this
    // same thread already has it.
    if (eglGetCurrentContext() == _context) return;
    if (!eglMakeCurrent(_display, _surface, _surface, _context))
        throw EngineError(EglErrorText("eglMakeCurrent"));
}

}  // namespace engine::render

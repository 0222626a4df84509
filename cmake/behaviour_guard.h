// Forced into every source of a behaviour folder (cmake/modules.cmake). The
// include roots keep the engine's own back ends, and OpenCV, out of reach; the
// back-end libraries below live among the default system headers, which every
// compile sees, so their names are poisoned instead: including one of them
// from a behaviour folder stops the build with "attempt to use poisoned ...".
#pragma once
#pragma GCC poison nlohmann    // JSON: the engine reads content and session files
#pragma GCC poison EGLDisplay  // EGL: the GL back end owns the context
#pragma GCC poison GLenum      // GL ES: behaviours draw through the engine's render API
#pragma GCC poison AVFormatContext  // FFmpeg: the media module's back end reads and writes video
#pragma GCC poison AVCodecContext
#pragma GCC poison SwsContext
#pragma GCC poison SwrContext

#include "platform/media/ffmpeg/ffmpeg_support.h"

#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace engine::ffmpeg {

namespace {

// FFmpeg logs from any thread, outside any World: its lines go nowhere, and
// what fails reaches us as its error codes, which the callers turn into
// errors naming the file.
void Discard(void*, int, const char*, va_list) {}

}  // namespace

void QuietLogging() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback(Discard);
    });
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // A negative result means FFmpeg has no description, so the number is shown.
    if (av_strerror(code, text, sizeof text) < 0)
        std::snprintf(text, sizeof text, "error %d", code);
    return text;
}

}  // namespace engine::ffmpeg

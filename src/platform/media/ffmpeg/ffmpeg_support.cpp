/*
 * Sends FFmpeg's process-wide log to spdlog and turns its error codes into text. QuietLogging
 * installs ToDebugLog once; later calls change nothing.
 */
#include "platform/media/ffmpeg/ffmpeg_support.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace engine::ffmpeg {

namespace {

void ToDebugLog(void* owner, int level, const char* format, va_list args) {
    // Higher levels are less important. Checking first saves formatting lines that would be
    // dropped.
    if (level > AV_LOG_VERBOSE || !spdlog::should_log(spdlog::level::debug)) return;
    // Longer messages are cut to fit.
    char line[1024];
    int prefix = 1;
    av_log_format_line2(owner, level, format, args, line, sizeof line, &prefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    spdlog::debug("ffmpeg: {}", text);
}

}  // namespace

void QuietLogging() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_VERBOSE);
        av_log_set_callback(ToDebugLog);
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

/*
 * Stores log lines in the order written, answers questions about them by scanning the list, and
 * passes the Debug calls to the current World with their level.
 */
#include "platform/core/log.h"

#include <algorithm>

#include "platform/core/world.h"

namespace engine {

void LogBuffer::Write(LogLevel level, uint64_t frame, double time, std::string text) {
    _lines.push_back({level, frame, time, std::move(text)});
    // The sink gets a reference into _lines, good only until the buffer grows or is cleared, so a
    // sink copies what it wants to keep.
    if (sink) sink(_lines.back());
}

int LogBuffer::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(),
                                          [&](const LogLine& l) { return l.text == text; }));
}

// Case matters, and an empty fragment is found in any line, so it gives false only when the buffer
// is empty.
bool LogBuffer::Contains(std::string_view fragment) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    });
}

int LogBuffer::ErrorCount() const {
    return static_cast<int>(std::count_if(
        _lines.begin(), _lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; }));
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        // Info lands here, as would a value outside the enum.
        default:
            return "info";
    }
}

void Debug::Log(std::string_view text) {
    World::Require().Log(LogLevel::Info, std::string(text));
}
void Debug::LogWarning(std::string_view text) {
    World::Require().Log(LogLevel::Warning, std::string(text));
}
void Debug::LogError(std::string_view text) {
    World::Require().Log(LogLevel::Error, std::string(text));
}

}  // namespace engine

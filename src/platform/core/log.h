#pragma once
// The engine's log: every line is kept in the World (tests read it) and sent to
// an optional sink (the player writes stderr and a log file).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    uint64_t frame;
    double time;
    std::string text;
};

class LogBuffer {
  public:
    void Write(LogLevel level, uint64_t frame, double time, std::string text);
    const std::vector<LogLine>& lines() const { return _lines; }
    // Lines whose text equals `text` exactly.
    int Count(std::string_view text) const;
    bool Contains(std::string_view fragment) const;
    int ErrorCount() const;
    void Clear() { _lines.clear(); }
    // Called for every line as it is written.
    std::function<void(const LogLine&)> sink;

  private:
    std::vector<LogLine> _lines;
};

const char* LevelName(LogLevel level);

// Facade in the style of the behaviours' code.
struct Debug {
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
};

}  // namespace engine

#pragma once
// The log of a run: the World's lines and the program's own, to stderr (past
// the progress bar) and, when asked, to a log file, through spdlog.
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "progress_bar.h"

namespace spdlog {
class logger;
}

namespace vuruz {

class RunLog {
  public:
    // `file` may be empty. When the file cannot be made, `error` is set.
    // `command` begins the program's own lines.
    RunLog(ProgressBar& bar, const std::string& file, std::string& error,
           std::string command = "vuruz play");
    ~RunLog();
    // "[frame 12, 0.400 s] info: text"
    void World(const engine::LogLine& line);
    // The program's own lines: "vuruz play: text".
    void Note(const std::string& text);

  private:
    std::shared_ptr<spdlog::logger> _logger;
    std::string _command;
};

}  // namespace vuruz

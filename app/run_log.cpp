/*
 * Sends a run's lines through one spdlog logger to stderr, by way of the progress bar, and to a
 * file when one is named. World lines and the program's own notes meet in that logger, so both
 * places get the same text in the same order. The stderr sink keeps a reference to the bar, which
 * therefore has to outlive the log.
 */
#include "run_log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <mutex>
#include <utility>

namespace vuruz {

namespace {

// stderr, drawn around the progress bar.
class BarSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    explicit BarSink(ProgressBar& bar) : _bar(bar) {}

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t text;
        formatter_->format(msg, text);
        // The formatter ends the text with a line break; it is cut off here so that the bar gets
        // the bare line.
        std::string line(text.data(), text.size());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        _bar.Print(line);
    }
    void flush_() override { std::fflush(stderr); }

  private:
    ProgressBar& _bar;
};

spdlog::level::level_enum LevelOf(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::Info:
            return spdlog::level::info;
        case engine::LogLevel::Warning:
            return spdlog::level::warn;
        case engine::LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

RunLog::RunLog(ProgressBar& bar, const std::string& file, std::string& error, std::string command)
    : _command(std::move(command)) {
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<BarSink>(bar)};
    if (!file.empty()) {
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file, true));
        } catch (const spdlog::spdlog_ex& e) {
            // The logger is still built, with stderr alone, so the caller has to look at `error`
            // to learn that the file failed. On success `error` is left as it was: pass it in
            // empty.
            error = "cannot write the log file '" + file + "': " + e.what();
        }
    }
    _logger = std::make_shared<spdlog::logger>("vuruz", sinks.begin(), sinks.end());
    _logger->set_pattern("%v");
    _logger->set_level(spdlog::level::trace);
    // Trace is the lowest level, so each line is flushed as it is logged and the file is current
    // even if the run dies.
    _logger->flush_on(spdlog::level::trace);
}

RunLog::~RunLog() {
    if (_logger) _logger->flush();
}

void RunLog::World(const engine::LogLine& line) {
    char place[64];
    std::snprintf(place, sizeof place, "[frame %llu, %.3f s] ",
                  static_cast<unsigned long long>(line.frame), line.time);
    // The text goes in as an argument, not as the format, so braces in it print as they are.
    _logger->log(LevelOf(line.level), "{}{}: {}", place, engine::LevelName(line.level), line.text);
}

void RunLog::Note(const std::string& text) {
    _logger->info("{}: {}", _command, text);
}

}  // namespace vuruz

/*
 * Checks the command line's size and length, tries an output path before a writer opens it, and
 * words media faults and sound starts for the user. The parsers answer true or false, and the
 * Fault functions turn a refusal into a usage message, with an empty string meaning good. The
 * output check touches the disk: it makes missing folders and briefly opens the file.
 */
#include "run_support.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <opencv2/core/utils/logger.hpp>

#include "platform/media/audio_runner.h"
#include "platform/media/media_error.h"
#include "play_command.h"

namespace vuruz {

namespace fs = std::filesystem;

bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    // from_chars takes a leading minus, so the first character must be a digit; it also stops
    // quietly at the first character it can't use, so the end is compared too. "720x1280x2" fails
    // there: the height stops at the second x.
    auto number = [](const char* first, const char* last, int& out) {
        const auto r = std::from_chars(first, last, out);
        return first != last && std::isdigit(static_cast<unsigned char>(*first)) &&
               r.ec == std::errc() && r.ptr == last;
    };
    const char* begin = text.data();
    if (!number(begin, begin + x, w) || !number(begin + x + 1, begin + text.size(), h))
        return false;
    // By now `w` and `h` hold the parsed numbers even if the range refuses them: "721x1280"
    // returns false with `w` at 721.
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192 && w % 2 == 0 && h % 2 == 0;
}

bool ParseSeconds(const std::string& text, double& seconds) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto r = std::from_chars(begin, end, seconds);
    // from_chars also reads "inf" and "nan", which isfinite turns away; "1e3" passes as 1000.
    return r.ec == std::errc() && r.ptr == end && std::isfinite(seconds) && seconds > 0 &&
           seconds <= MAX_SECONDS;
}

std::string SizeFault(const std::string& text, const char* example, int& width, int& height) {
    if (ParseSize(text, width, height)) return "";
    return "--size '" + text + "' is not WIDTHxHEIGHT in even pixels from 16 to 8192, such as " +
           example;
}

std::string SecondsFault(const std::string& text, double& seconds) {
    // An empty text counts as good and leaves `seconds` untouched, so the caller has to tell "not
    // given" apart itself.
    if (text.empty() || ParseSeconds(text, seconds)) return "";
    return "--seconds '" + text + "' is not a number of seconds more than 0 and at most " +
           std::to_string(int(MAX_SECONDS)) + " (24 hours)";
}

bool HasExtension(const std::string& file, const char* ext) {
    std::string e = fs::path(file).extension().string();
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e == ext;
}

bool CanWrite(const fs::path& target, bool folder, std::string& error, std::string* made) {
    std::error_code ec, query;
    const fs::path dir = folder ? target : target.parent_path();
    // The highest folder above the target that is not there yet: made here, and named.
    fs::path missing;
    // Climbs until a folder exists, keeping the last one that did not: for "out/new/x.mp4" with
    // neither folder there, `missing` ends as "out". A folder target starts at its parent, so
    // making the target itself is not reported. The root is its own parent, which ends the climb.
    // This has to run before the folders are made below.
    for (fs::path d = folder ? target.parent_path() : dir;
         !d.empty() && d != d.parent_path() && !fs::exists(d, query); d = d.parent_path())
        missing = d;
    // A bare file name has an empty parent, meaning the current folder, and there is nothing to
    // make.
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (!ec && !dir.empty() && !fs::is_directory(dir, query))
        ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec && folder && ::access(dir.c_str(), W_OK) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (!ec && !folder) {
        // Asked before the open, because append mode creates a file that is not there. Append also
        // leaves the contents of an existing file intact.
        const bool existed = fs::exists(target, query);
        if (fs::is_directory(target, query)) {
            ec = std::make_error_code(std::errc::is_a_directory);
        } else if (std::FILE* f = std::fopen(target.c_str(), "ab")) {
            std::fclose(f);
            // The writer makes the file; a run that fails before then leaves none.
            if (!existed) fs::remove(target, query);
        } else {
            ec = std::error_code(errno, std::generic_category());
        }
    }
    if (!ec) {
        // `made` is written only on success and only when a folder was missing; otherwise it keeps
        // the caller's value.
        if (made && !missing.empty())
            *made = "made the folder '" + missing.string() + "' for '" + target.string() + "'";
        return true;
    }
    error = "cannot write '" + target.string() + "': " + ec.message();
    return false;
}

// OpenCV's FFmpeg back end takes its level from the environment (a level the
// user set wins, for debugging).
void QuietLibraries() {
    // RunPlay calls this before it opens any video, so the level is in the environment by the time
    // the back end looks for it.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    ::setenv("OPENCV_FFMPEG_LOGLEVEL", "-8", 0);  // AV_LOG_QUIET
}

void PrintProblems(const std::vector<engine::content::Problem>& problems) {
    for (const engine::content::Problem& p : problems) std::cerr << p.ToString() << "\n";
}

engine::ProblemError MediaFault(const std::string& owner, const std::string& what,
                                const engine::MediaError& e) {
    return engine::ProblemError(
        {{.file = owner, .reason = e.reason(), .place = what + " " + e.file()}});
}

void NoteSounds(const engine::AudioRunner& audio, RunLog& log) {
    for (const engine::AudioLogEntry& e : audio.log()) {
        char line[512];
        // snprintf cuts a line that outgrows the buffer, so very long clip or source names cost
        // the end of the line, not memory.
        std::snprintf(line, sizeof line, "sound '%s' on '%s' at %.3f s (frame %llu)%s",
                      e.clip.c_str(), e.source.c_str(), e.startTime,
                      static_cast<unsigned long long>(e.startFrame), e.oneShot ? ", once" : "");
        log.Note(line);
    }
}

}  // namespace vuruz

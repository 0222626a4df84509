#pragma once
// What the commands that run content (play, live) share: reading the picture
// size and the length from the command line, trying an output before a writer
// opens it, and keeping the libraries' own complaints off the terminal.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/content/problem.h"
#include "run_log.h"

namespace engine {
class AudioRunner;
class MediaError;
}  // namespace engine

namespace vuruz {

// "WIDTHxHEIGHT": digits only (no sign, no space, no second "x"), even pixels
// from 16 to 8192.
bool ParseSize(const std::string& text, int& width, int& height);
// A finite number of seconds in (0, MAX_SECONDS].
bool ParseSeconds(const std::string& text, double& seconds);
// What is wrong with a --size (`example` names a good one) or a --seconds
// (empty: none given) for the usage message; "" when it is good.
std::string SizeFault(const std::string& text, const char* example, int& width, int& height);
std::string SecondsFault(const std::string& text, double& seconds);
// Whether the file name ends in `ext` (".mp4"), in any case.
bool HasExtension(const std::string& file, const char* ext);
// Whether `target` (a file, or with `folder` a folder) can be written, tried
// before a writer opens it, so that the reason is the system's, in our words:
// "cannot write 'X': reason". Missing folders on the way are made (a probed
// file that was not there is not left behind); `made`, when given, then says
// so: "made the folder 'out/new' for 'out/new/x.mp4'".
bool CanWrite(const std::filesystem::path& target, bool folder, std::string& error,
              std::string* made = nullptr);
// The video and picture libraries print their own complaints on stderr; the
// program says what went wrong itself, once.
void QuietLibraries();
void PrintProblems(const std::vector<engine::content::Problem>& problems);
// A media file's fault as a problem of what named it: `owner` is the session
// file, or the command ("vuruz track") for a file of its command line, and
// `what` says what the file is there ("camera video"): "OWNER: WHAT FILE: reason".
engine::ProblemError MediaFault(const std::string& owner, const std::string& what,
                                const engine::MediaError& e);
// When each sound of the run started, one line each: "sound 'ding' on
// 'World/Scene' at 2.100 s (frame 63), once".
void NoteSounds(const engine::AudioRunner& audio, RunLog& log);

}  // namespace vuruz

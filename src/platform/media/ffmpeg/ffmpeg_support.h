#pragma once
// What every FFmpeg user here shares: FFmpeg's own log kept away from the user
// (the World's log is the engine's one log; FFmpeg's lines go nowhere), and
// its error codes as text.
#include <string>

namespace engine::ffmpeg {

// Silences FFmpeg's log, once per process. Every opener of an FFmpeg object
// calls it first.
void QuietLogging();

// "Invalid data found when processing input" for an AVERROR code.
std::string ErrorText(int code);

}  // namespace engine::ffmpeg

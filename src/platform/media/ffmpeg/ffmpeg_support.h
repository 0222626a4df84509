#pragma once
// What every FFmpeg user here shares: FFmpeg's own log kept away from the user
// (its lines go to our debug level), and its error codes as text.
#include <string>

namespace engine::ffmpeg {

// Routes FFmpeg's log into spdlog's debug level, once per process. Every
// opener of an FFmpeg object calls it first.
void QuietLogging();

// "Invalid data found when processing input" for an AVERROR code.
std::string ErrorText(int code);

}  // namespace engine::ffmpeg

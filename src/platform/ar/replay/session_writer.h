#pragma once
// Writing session files that LoadSession reads back: the header, then one
// entry a line, so that a recorded file stays readable and its diffs small.
// Numbers are written to the places a recording needs, as the nearest double
// so that the file shows the short decimal ("45.833333"): times and the
// duration to six decimals (within the replay's 1e-6 s of a frame's clock),
// positions to 4 (a tenth of a millimetre), quaternions to 5, taps to 2
// (whole pixels as integers). Fields that only messages use (`file`,
// `cameraPath`, an entry's `pointer`) are not written.
#include <string>

#include "platform/ar/replay/session.h"

namespace engine::ar {

// The file's text.
std::string FormatSession(const Session& session);
// Writes the file; false with `error` ("cannot write 'PATH': reason") when it
// cannot be written.
bool WriteSession(const Session& session, const std::string& path, std::string& error);

}  // namespace engine::ar

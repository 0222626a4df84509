#pragma once
// Facts about the printed slope pictures that the tools share: their names in
// the tracking database and session files, and their printed size.
#include <cstdio>
#include <string>

namespace slopetools {

// Printed width (and height: the pictures are square) in metres.
inline constexpr float PICTURE_WIDTH = 0.6f;
// Pixels of the generated picture files.
inline constexpr int PICTURE_PIXELS = 1024;

// "slope01" for display 1: the target name and the picture file's stem.
inline std::string TargetName(int display) {
    char name[16];
    std::snprintf(name, sizeof name, "slope%02d", display);
    return name;
}

}  // namespace slopetools

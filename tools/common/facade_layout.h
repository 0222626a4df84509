#pragma once
// Facts about the printed facade picture that the facade tools share: its name
// in the tracking database and session files, its printed size and the places
// of the building's parts on it, which the example's scenes place their
// characters by (examples/facade/README.md lists them in metres).

namespace facadetools {

inline constexpr const char* TARGET_NAME = "Facade";
// Printed size in metres, and pixels of the picture file (1 mm a pixel, near enough).
inline constexpr float PICTURE_WIDTH = 1.0f, PICTURE_HEIGHT = 1.25f;
inline constexpr int PICTURE_PIXELS_X = 1024, PICTURE_PIXELS_Y = 1280;

// A rectangle of picture pixels: left, top, width, height.
struct Box {
    int x, y, w, h;
};

// Picture pixels (x right, y down) of the building's parts.
inline constexpr int CORNICE_BOTTOM = 110;                // roof edge, top band
inline constexpr int WINDOW_COLUMNS[] = {192, 512, 832};  // window centres
inline constexpr int WINDOW_WIDTH = 200, WINDOW_HEIGHT = 270;
inline constexpr int UPPER_WINDOW_TOP = 160, MIDDLE_WINDOW_TOP = 500;
inline constexpr int LEDGE_TOP = 800, LEDGE_BOTTOM = 840;  // the string course
inline constexpr int SIGN_TOP = 860, SIGN_BOTTOM = 925;    // the shop sign band
inline constexpr Box DOOR{402, 960, 220, 300};
inline constexpr Box SHOP_WINDOWS[] = {{90, 975, 270, 210}, {664, 975, 270, 210}};

}  // namespace facadetools

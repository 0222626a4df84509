#pragma once
// `vuruz live SCENE`: runs an authored scene in a window on a camera or a
// video played in real time, with the image tracker finding and following the
// pictures, mouse clicks as taps and keys as key presses, and can record the
// run as a session that `vuruz play` plays back.
#include <string>
#include <vector>

namespace vuruz {

struct LiveOptions {
    std::string scene;   // file, folder or (with root) scene name
    std::string root;    // --root
    std::string camera;  // --camera DEVICE ("" with --video: /dev/video0 otherwise)
    std::string video;   // --video FILE
    bool loop = false;   // --loop: the video from the start again at its end
    std::string record;  // --record SESSION.json
    std::string size = "540x960";
    std::string seconds;  // --seconds; "": until the window closes (or the video ends)
    std::vector<std::string> screenshot;  // --screenshot PNG AT_SECONDS
    std::string log;                      // --log FILE
};

inline constexpr const char* DEFAULT_CAMERA = "/dev/video0";
// The key that shows and hides the status in the window's corner.
inline constexpr const char* STATUS_KEY = "f1";

// Returns the exit code.
int RunLive(const LiveOptions& options);

}  // namespace vuruz

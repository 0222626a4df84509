#pragma once
// `vuruz play SCENE`: runs an authored scene headless on the GL device at a
// fixed 30 frames per second, from a recorded session, and writes the
// rendered frames (MP4 with the scene's sound, or PNG pictures) and the log.
#include <cstdint>
#include <string>

namespace vuruz {

struct PlayOptions {
    std::string scene;    // file, folder or (with root) scene name
    std::string root;     // --root
    std::string session;  // --session FILE
    std::string out;      // --out FILE.mp4
    bool mute = false;    // --mute: no sound track
    std::string frames;   // --frames DIR
    std::string size = "720x1280";
    std::string seconds;  // --seconds; "": the session's length, else 5 s
    uint32_t seed = 0;
    std::string log;                   // --log FILE
    std::string backdrop = "#303030";  // camera picture when the session names none
    bool track = false;   // --track: target statuses from the image tracker on the camera video
    std::string targets;  // --targets: a compiled target database for --track; "": none
    std::string quality = "fast";  // --quality: the video encoder's speed against its size
    bool passTimes = false;        // --pass-times: each GL pass timed alone, printed at the end
    // --readback: how an MP4's frames leave the GL device, "nv12" (the planes
    // pass) or "rgba" (the writer converts); "": nv12 on a GPU, rgba on a
    // software rasterizer or where the size does not pack.
    std::string readback;
};

inline constexpr double FRAMES_PER_SECOND = 30.0;
// The longest run --seconds accepts: 24 hours of content.
inline constexpr double MAX_SECONDS = 24 * 60 * 60;

// Returns the exit code.
int RunPlay(const PlayOptions& options);

}  // namespace vuruz

#pragma once
// `vuruz track VIDEO --scene SCENE --out SESSION.json [--intrinsics ...]
// [--targets DATABASE]`: runs
// the image tracker over a camera video and writes what it reported as a
// session file (docs/session-format.md): AR started at 0, then every target's
// status changes and, while it has one, its pose every frame. `vuruz play
// SCENE --session SESSION.json` replays it as the tracker saw it. The tracker
// runs as on a phone without a device tracker: a picture that leaves the view
// is lost (no pose).
#include <string>

namespace vuruz {

struct TrackOptions {
    std::string video, scene, root, out;
    // "FX,FY,CX,CY" in pixels of the video, or a vertical field of view in
    // degrees; empty: the scene's main camera's field of view.
    std::string intrinsics;
    // A compiled target database (vuruz compile-targets) to load; empty: none.
    std::string targets;
};

// Returns the exit code.
int RunTrack(const TrackOptions& options);

}  // namespace vuruz

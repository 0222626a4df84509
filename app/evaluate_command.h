#pragma once
// `vuruz evaluate --scene SCENE --session TRUTH.json`: runs the image tracker
// on the session's camera video and scores it against the session's recorded
// statuses and poses (the ground truth): precision at 5 px of corner error,
// recall, frames from full view to found, false finds, jitter on still frames
// and milliseconds per frame, printed as a table; optionally a plot of each
// target's corner error over time.
#include <string>

namespace vuruz {

struct EvaluateOptions {
    std::string scene, root, session;
    std::string details;  // --details FILE: one CSV row per frame and target
    std::string plot;     // --plot FILE.png: corner error over time
    std::string targets;  // --targets FILE: a compiled target database; "": none
};

// Returns the exit code.
int RunEvaluate(const EvaluateOptions& options);

}  // namespace vuruz

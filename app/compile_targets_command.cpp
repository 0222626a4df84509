/*
 * Compiles a scene's image targets into a database file by constructing a tracker on them with an
 * output path; the tracker itself is used only for its note afterwards.
 */
#include "compile_targets_command.h"

#include <chrono>
#include <iostream>

#include "content_location.h"
#include "exit_codes.h"
#include "platform/ar/opencv/image_tracker.h"
#include "run_support.h"
#include "scene_targets.h"
#include "tracked_scene.h"

namespace vuruz {

using namespace engine;

int RunCompileTargets(const CompileTargetsOptions& o) {
    int code = EXIT_OK;
    const std::optional<ContentLocation> where =
        LocateScene("compile-targets", o.scene, o.root, code);
    // LocateScene puts the exit code for a failure in `code`.
    if (!where) return code;
    TrackedScene scene(*where);
    const std::vector<ar::TrackerTarget> targets = scene.TargetsTo("compile");
    const auto start = std::chrono::steady_clock::now();
    const ar::ImageTracker tracker(targets, TrackerCamera(std::nullopt), {o.out, true});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // std::to_string gives six decimals and substr cuts without rounding, so 1.234567 prints as
    // 1.234.
    std::cout << tracker.databaseNote() << " (" << targets.size() << " targets, "
              << std::to_string(seconds).substr(0, 5) << " s)\n";
    return EXIT_OK;
}

}  // namespace vuruz

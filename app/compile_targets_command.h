#pragma once
// `vuruz compile-targets SCENE --out FILE [--root DIR]`: takes the features of
// every image target the scene declares and writes them as a target database
// file (docs/tracking.md), which `vuruz track`, `evaluate` and `play --track`
// with `--targets FILE` then load in place of the pictures. A file there
// already that matches the targets is kept as it is; one that does not is
// compiled again.
#include <string>

namespace vuruz {

struct CompileTargetsOptions {
    std::string scene, root, out;
};

// Returns the exit code.
int RunCompileTargets(const CompileTargetsOptions& options);

}  // namespace vuruz

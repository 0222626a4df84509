#pragma once
// Compiling the shaders of loaded content ahead of the first draw, so that a
// shader that does not compile is a content problem (its file, the pass and
// the driver's message) rather than an error in the middle of a run.
#include <vector>

#include "platform/content/asset_library.h"
#include "platform/content/problem.h"

namespace engine::render {
class Device;
}

namespace vuruz {

// Every pass of every loaded shader, with the keywords of each material that
// uses it (none for a shader no material uses). Which draws will use a pass is
// not known here: a pass that compiles as a full-screen pass or as a mesh pass
// is accepted, one that compiles as neither is a problem of its shader file
// (of the material file, for an engine shader under a material's keywords).
// Devices that compile nothing (the recording device) find no problems.
void CompileContentShaders(const engine::content::AssetLibrary& assets,
                           engine::render::Device& device,
                           std::vector<engine::content::Problem>& problems);

}  // namespace vuruz

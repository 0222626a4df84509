#pragma once
// What an image tracker would refuse of a target: asked by every image target
// that names a picture or a printed width once a scene file has set its
// fields, so that the load refuses the scene at the target's field (file,
// line and column) before anything runs. The program lends one to the World
// of a run that tracks (`play --track`, `live`, `track`, `evaluate`) and to
// `check`'s, so that `check` refuses what those would; a replayed run has
// none and needs no picture.
#include <string>

namespace engine::ar {

class TargetPictureCheck {
  public:
    virtual ~TargetPictureCheck() = default;
    // "" when the tracker can take the target, else why not. `picture` is as
    // authored (relative to the content root).
    virtual std::string Fault(const std::string& targetName, const std::string& picture,
                              float physicalWidth) const = 0;
};

}  // namespace engine::ar

#pragma once
// The image targets a loaded scene declares, as the image tracker wants them:
// name, picture file (resolved against the content root) and printed width.
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/target_database_file.h"
#include "platform/ar/target_picture_check.h"
#include "platform/content/content_root.h"
#include "platform/core/registration.h"
#include "platform/core/world.h"

namespace vuruz {

// A target as the tracker takes it: its picture resolved inside the content
// root (named as messages name content files); a path that leaves the root
// or names nothing is kept as authored, for the tracker to refuse.
engine::ar::TrackerTarget TrackerTargetOf(const engine::content::ContentRoot& root,
                                          const std::string& name, const std::string& picture,
                                          float physicalWidth);

// The tracker's target checks (engine::ar::TargetFault) for the scenes of one
// content root, lent to a World while it lives: its loads then refuse what
// the tracker would, at the target's field. With a compiled target database
// (the run's --targets), a target the database vouches for (the same name,
// printed width and picture's bytes) is not decoded and rated again: that is
// most of a large scene's load. A database that cannot be read vouches for
// nothing; the tracker then refuses it with the reason.
class SceneTargetCheck : public engine::ar::TargetPictureCheck {
  public:
    SceneTargetCheck(engine::World& world, const std::filesystem::path& root,
                     const std::filesystem::path& database = {});
    std::string Fault(const std::string& targetName, const std::string& picture,
                      float physicalWidth) const override;

  private:
    engine::content::ContentRoot _root;
    std::vector<engine::ar::TargetKey> _vouched;  // the database's keys, when it reads
    engine::Registration _loan;
};

// One entry per target name, from the first enabled image target of that name
// (the World needs its AR session and the scene loaded).
std::vector<engine::ar::TrackerTarget> SceneTrackerTargets(engine::World& world,
                                                           const std::filesystem::path& root);

// The camera the tracker sees through: `given` (a session's or the command
// line's), else the vertical field of view of the loaded scene's main camera.
engine::ar::CameraIntrinsics TrackerCamera(
    const std::optional<engine::ar::CameraIntrinsics>& given);

}  // namespace vuruz

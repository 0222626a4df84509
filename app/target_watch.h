#pragma once
// What the image targets of a live run heard, frame by frame: after the AR
// session has delivered (Events phase), each named target's status when it
// changed, and its pose while it has one and it moved, as session entries at
// the frame's time. The first enabled target of a name speaks for all.
#include <functional>
#include <string>
#include <vector>

#include "platform/ar/replay/session.h"
#include "platform/core/registration.h"
#include "platform/core/world.h"

namespace vuruz {

class TargetWatch {
  public:
    // `changedStatus` tells a new status from a pose that only moved.
    using Report = std::function<void(const engine::ar::SessionEntry&, bool changedStatus)>;
    TargetWatch(engine::World& world, std::vector<std::string> names, Report report);

  private:
    struct Watched {
        std::string name;
        engine::ar::TrackingStatus status = engine::ar::TrackingStatus::NoPose;
        engine::ar::Pose pose;
    };
    std::vector<Watched> _watched;
    Report _report;
    engine::Registration _system;
};

}  // namespace vuruz

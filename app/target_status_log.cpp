/*
 * Compares each image target's status at the end of a frame with the last one stored for its name
 * and logs the differences; the hook's lambda owns the stored map.
 */
#include "target_status_log.h"

#include <map>
#include <memory>
#include <string>

#include "platform/ar/image_target.h"

namespace vuruz {

engine::Registration LogTargetStatusChanges(engine::World& world) {
    // One line per target name: every target of a name hears the same statuses.
    auto last = std::make_shared<std::map<std::string, engine::ar::TrackingStatus>>();
    return world.AddFrameHook(engine::FramePhase::EndOfFrame, [last](engine::World& w) {
        for (const engine::ar::ImageTarget* t : w.FindObjectsOfType<engine::ar::ImageTarget>()) {
            const auto [at, added] = last->try_emplace(t->targetName, t->status());
            if (!added && at->second == t->status()) continue;
            at->second = t->status();
            // A target first seen without a pose has nothing to tell; one first seen with another
            // status is logged.
            if (added && t->status() == engine::ar::TrackingStatus::NoPose) continue;
            w.Log(engine::LogLevel::Info, "image target '" + t->targetName + "': " +
                                              std::string(engine::ar::StatusName(t->status())));
        }
    });
}

}  // namespace vuruz

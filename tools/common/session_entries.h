#pragma once
// Session entries as the content tools make them, one call each: the walks
// and the tracker's hard cases write their sessions with the player's own
// session writer (platform/ar/replay/session_writer.h).
#include <optional>
#include <string>

#include "platform/ar/replay/session.h"

namespace slopetools {

engine::ar::SessionEntry EntryAt(double time, engine::ar::SessionEntryKind kind);
engine::ar::SessionEntry TargetEntry(double time, const std::string& target,
                                     engine::ar::TrackingStatus status,
                                     const std::optional<engine::ar::Pose>& pose);
// A device tracker that is there, started or stopped.
engine::ar::SessionEntry DeviceTrackerEntry(double time, bool active);
// At `position`, screen pixels from the bottom-left, to the whole pixel.
engine::ar::SessionEntry TapEntry(double time, glm::vec2 position);
engine::ar::SessionEntry KeyEntry(double time, const std::string& key);

}  // namespace slopetools

/*
 * Builds session entries as plain values, one function for each kind offered. The specific
 * builders start from EntryAt, which sets time and kind, then fill the fields their kind needs and
 * leave the others at their defaults.
 */
#include "common/session_entries.h"

#include <cmath>

namespace slopetools {

using engine::ar::SessionEntry;
using engine::ar::SessionEntryKind;

SessionEntry EntryAt(double time, SessionEntryKind kind) {
    SessionEntry e;
    e.time = time;
    e.kind = kind;
    return e;
}

SessionEntry TargetEntry(double time, const std::string& target, engine::ar::TrackingStatus status,
                         const std::optional<engine::ar::Pose>& pose) {
    SessionEntry e = EntryAt(time, SessionEntryKind::Target);
    e.target = target;
    e.status = status;
    // Copied as given: an empty pose stays empty, whatever the status says.
    e.pose = pose;
    return e;
}

SessionEntry DeviceTrackerEntry(double time, bool active) {
    SessionEntry e = EntryAt(time, SessionEntryKind::DeviceTracker);
    e.available = true;
    e.active = active;
    return e;
}

SessionEntry TapEntry(double time, glm::vec2 position) {
    SessionEntry e = EntryAt(time, SessionEntryKind::Tap);
    // Rounds each axis by itself: (100.4, 250.6) becomes (100, 251).
    e.position = glm::round(position);
    return e;
}

SessionEntry KeyEntry(double time, const std::string& key) {
    SessionEntry e = EntryAt(time, SessionEntryKind::Key);
    e.key = key;
    return e;
}

}  // namespace slopetools

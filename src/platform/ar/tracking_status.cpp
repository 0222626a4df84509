/*
 * Translates tracking statuses to and from their text names by searching one table in both
 * directions, so writing and reading cannot drift apart.
 */
#include "platform/ar/tracking_status.h"

#include <array>
#include <utility>

namespace engine::ar {

namespace {
constexpr std::array<std::pair<TrackingStatus, std::string_view>, 5> NAMES{{
    {TrackingStatus::NoPose, "no_pose"},
    {TrackingStatus::Limited, "limited"},
    {TrackingStatus::Detected, "detected"},
    {TrackingStatus::Tracked, "tracked"},
    {TrackingStatus::ExtendedTracked, "extended_tracked"},
}};
}  // namespace

std::string_view StatusName(TrackingStatus s) {
    for (const auto& [status, name] : NAMES)
        if (status == s) return name;
    return "unknown";
}

// Matches the exact spelling: "Tracked" gives nullopt, and so does the "unknown" that StatusName
// returns for a value without a row.
std::optional<TrackingStatus> StatusFromName(std::string_view name) {
    for (const auto& [status, n] : NAMES)
        if (n == name) return status;
    return std::nullopt;
}

}  // namespace engine::ar

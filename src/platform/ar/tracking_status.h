#pragma once
// What a tracking source knows about one image target: its status and, while
// it has one, its pose in world space. The AR layer lives in namespace
// engine::ar.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string_view>

namespace engine::ar {

// The numbers are those the tracking SDK reports.
enum class TrackingStatus : int {
    NoPose = 0,
    Limited = 1,
    Detected = 2,
    Tracked = 3,
    ExtendedTracked = 4,
};

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
};

// Detected, tracked and extended tracked carry a pose the target's node follows;
// no pose and limited do not. Found and lost are the changes across this line.
constexpr bool HasPose(TrackingStatus s) {
    return s == TrackingStatus::Detected || s == TrackingStatus::Tracked ||
           s == TrackingStatus::ExtendedTracked;
}

// "no_pose", "limited", "detected", "tracked", "extended_tracked": the names of
// session files and logs.
std::string_view StatusName(TrackingStatus s);
std::optional<TrackingStatus> StatusFromName(std::string_view name);

}  // namespace engine::ar

#pragma once
// The camera of the recorded walk: where the phone is and where it looks at
// every moment, and when the user taps. The path is a list of key poses
// (times, eye points, look points) with eased blends between them and a
// hand-held sway on top, built from the slope's pictures:
//
//   - standing at the foot of the slope, looking at the floor, while the user
//     taps through the overlay's pages (and presses its button);
//   - raising the phone to picture 1 and resting on it long enough for its
//     scene to end and replay twice;
//   - walking on from picture to picture; at picture 2 the phone swings away
//     for a moment and back (the picture leaves the view briefly);
//   - after the last but one picture, turning to the wall so that every
//     picture is lost, then turning back to the last picture.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "common/camera_path.h"
#include "common/slope_scene_facts.h"

namespace slopetools {

struct WalkTap {
    double time = 0;
    glm::vec2 position{0.0f};  // screen pixels from the bottom-left
    std::string what;          // for the walk's description
};

struct DeviceTrackerChange {
    double time = 0;
    bool active = false;
};

class WalkPath {
  public:
    WalkPath(const SlopeSceneFacts& facts, glm::vec2 screen);

    const CameraPath& camera() const { return _path; }
    CameraPose PoseAt(double t) const { return _path.PoseAt(t); }
    double duration() const { return _path.duration(); }
    const std::vector<WalkTap>& taps() const { return _taps; }
    // The recording turns the device tracker on for the brief look-away at
    // picture 2 (so that the picture is extended-tracked meanwhile) and off
    // again once it is back.
    const std::vector<DeviceTrackerChange>& trackerChanges() const { return _tracker; }

    // The floor's height under a point of the walkway: the pictures' stands
    // are all STAND_HEIGHT tall, the floor rises linearly between them.
    float FloorAt(float z) const;

    static constexpr float STAND_HEIGHT = 1.25f;   // floor to picture centre
    static constexpr float EYE_HEIGHT = 1.45f;     // floor to the phone
    static constexpr float VIEW_DISTANCE = 1.75f;  // from a picture, along its front

  private:
    glm::vec3 StandBefore(const SlopePicture& p) const;

    const SlopeSceneFacts& _facts;
    CameraPath _path;
    std::vector<WalkTap> _taps;
    std::vector<DeviceTrackerChange> _tracker;
};

}  // namespace slopetools

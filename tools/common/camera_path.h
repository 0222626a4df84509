#pragma once
// A hand-held camera's course for the recorded walks: key poses (times, eye
// points, look points) with eased blends between them, a step bob on walking
// legs and a slow hand-held sway on top, so that the same path gives the
// video and the session's poses.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace slopetools {

struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};  // looks along its +z, y up
};

class CameraPath {
  public:
    // `sway`: the hand-held sway's strength, 1 for a walker's loose hold.
    explicit CameraPath(float sway = 1.0f) : _sway(sway) {}

    // Keys in time order; `walking` bobs the leg that ends at this key.
    void Add(double time, glm::vec3 eye, glm::vec3 look, bool walking = false);
    // The last key again, `seconds` later.
    void Hold(double seconds);

    CameraPose PoseAt(double t) const;
    double duration() const { return _duration; }
    // The last key's time and eye point (the path has a key).
    double endTime() const { return _keys.back().time; }
    glm::vec3 endEye() const { return _keys.back().eye; }

  private:
    struct Key {
        double time;
        glm::vec3 eye;
        glm::vec3 look;
        bool walking;
    };
    std::vector<Key> _keys;
    double _duration = 0;
    float _sway;
};

}  // namespace slopetools

/*
 * Plays a list of timed keys as continuous camera motion. Add and Hold extend the list and the
 * duration; PoseAt then finds the leg around a time, eases the eye and look points along it, adds
 * bob and sway, and builds the rotation from the result. The sines run on path time, so the same
 * keys, sway and time give the same pose.
 */
#include "common/camera_path.h"

#include <algorithm>
#include <cmath>

#include "platform/math/math.h"

namespace slopetools {

namespace {
constexpr double PI = 3.14159265358979323846;

double Smooth(double s) {
    return s * s * (3 - 2 * s);
}
}  // namespace

void CameraPath::Add(double time, glm::vec3 eye, glm::vec3 look, bool walking) {
    _keys.push_back({time, eye, look, walking});
    _duration = std::max(_duration, time);
}

void CameraPath::Hold(double seconds) {
    // Needs a key already in the path. The repeated key is not a walking one, so a held leg has
    // sway but no bob.
    const Key last = _keys.back();
    Add(last.time + seconds, last.eye, last.look);
}

CameraPose CameraPath::PoseAt(double t) const {
    t = std::clamp(t, 0.0, _duration);
    // Each leg runs from key i - 1 to key i, so a path needs two keys before it is sampled. A time
    // exactly on a key belongs to the leg ending there.
    size_t i = 1;
    while (i + 1 < _keys.size() && t > _keys[i].time) ++i;
    const Key& a = _keys[i - 1];
    const Key& b = _keys[i];
    const double span = b.time - a.time;
    const float s = float(span > 0 ? Smooth(std::clamp((t - a.time) / span, 0.0, 1.0)) : 1.0);
    glm::vec3 eye = glm::mix(a.eye, b.eye, s);
    const glm::vec3 look = glm::mix(a.look, b.look, s);
    if (b.walking) {
        // Steps: a bob at about two steps a second, strongest mid-walk.
        const double strength = std::sin(PI * std::clamp((t - a.time) / span, 0.0, 1.0));
        eye.y += float(0.018 * strength * std::sin(2 * PI * 1.9 * t));
        eye.x += float(0.01 * strength * std::sin(PI * 1.9 * t));
    }
    // A hand never holds still: slow sways in all three angles.
    const float yaw =
        _sway * float(0.9 * std::sin(2 * PI * 0.31 * t + 0.4) + 0.4 * std::sin(2 * PI * 0.83 * t));
    const float pitch =
        _sway * float(0.7 * std::sin(2 * PI * 0.47 * t + 1.3) + 0.3 * std::sin(2 * PI * 1.13 * t));
    const float roll = _sway * float(1.1 * std::sin(2 * PI * 0.23 * t + 2.1));
    CameraPose pose;
    pose.position = eye;
    pose.rotation = engine::math::LookRotation(look - eye) * engine::math::Euler(pitch, yaw, roll);
    return pose;
}

}  // namespace slopetools

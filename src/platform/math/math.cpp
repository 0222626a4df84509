/*
 * Rotation, placement and scalar helpers on GLM types. Angles are degrees at the interface and
 * radians inside. ToEuler undoes Euler as a rotation, not number by number: different angles can
 * come back for the same turn.
 */
#include "platform/math/math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::math {

namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
float Wrap360(float d) {
    float w = std::fmod(d, 360.0f);
    if (w < 0) w += 360.0f;
    // A tiny negative such as -1e-9 plus 360 rounds to 360.0f; this brings it to 0 and keeps the
    // range half-open.
    if (w >= 360.0f) w -= 360.0f;
    return w;
}
}  // namespace

glm::quat Euler(const glm::vec3& degrees) {
    const glm::quat qx = glm::angleAxis(degrees.x * kDeg, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(degrees.y * kDeg, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(degrees.z * kDeg, glm::vec3(0, 0, 1));
    // The rightmost factor acts first: z, then x, then y.
    return qy * qx * qz;
}

glm::vec3 ToEuler(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    auto at = [&](int r, int c) { return m[c][r]; };
    // Rounding can push the entry just past 1, where asin gives NaN.
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // With x at ±90 degrees, y and z turn about the same axis and only their combination is
        // known. z is set to 0 and y takes it all: Euler(90, 30, 10) comes back as (90, 20, 0).
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return {Wrap360(x / kDeg), Wrap360(y / kDeg), Wrap360(z / kDeg)};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& upwards) {
    const float len = glm::length(forward);
    if (len < 1e-12f) return kIdentityQuat;
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(upwards, f);
    if (glm::length(r) < 1e-12f) {
        // Upwards parallel to forward: take any axis orthogonal to forward.
        r = glm::cross(std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    // The columns are the images of x, y and z, so +z lands on f.
    glm::mat3 m(r, u, f);  // columns
    return glm::normalize(glm::quat_cast(m));
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    // The axis may have any length except zero.
    return glm::angleAxis(degrees * kDeg, glm::normalize(axis));
}

glm::mat4 TRS(const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
    glm::mat4 m = glm::mat4_cast(r);
    // Scaling the columns applies the scale before the rotation, along the object's own axes.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

glm::mat4 Inverse(const glm::mat4& m) {
    return glm::inverse(m);
}

bool Approximately(float a, float b, float eps) {
    // Absolute near zero, relative for large values: around 1000 the default eps allows a
    // difference of about 0.02.
    return std::abs(a - b) <= eps * std::max(1.0f, std::abs(a) + std::abs(b));
}

bool SameRotation(const glm::quat& a, const glm::quat& b, float eps) {
    // Expects unit quaternions; the outer abs accepts both signs of the dot product.
    return std::abs(std::abs(glm::dot(a, b)) - 1.0f) <= eps;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero. Reversed ends work: (20, 10, 15) gives 0.5.
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

}  // namespace engine::math

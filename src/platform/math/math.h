#pragma once
// Math on GLM with the engine's conventions: column vectors (p' = M p),
// column-major storage, quaternions (x, y, z, w), y up and z forward, Euler
// angles in degrees applied z first, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::math {

inline constexpr glm::quat kIdentityQuat{1.0f, 0.0f, 0.0f,
                                         0.0f};  // (w, x, y, z) order of glm's constructor

// Rotation from Euler angles in degrees: z, then x, then y.
glm::quat Euler(const glm::vec3& degrees);
inline glm::quat Euler(float x, float y, float z) {
    return Euler({x, y, z});
}
// Euler angles in degrees, each in [0, 360), of the same convention.
glm::vec3 ToEuler(const glm::quat& q);
// The rotation that turns +z onto `forward` and +y onto `upwards` made orthogonal
// to it; identity for a zero forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& upwards = {0, 1, 0});
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// Placement matrix: translation · rotation · scale.
glm::mat4 TRS(const glm::vec3& t, const glm::quat& r, const glm::vec3& s);
glm::mat4 Inverse(const glm::mat4& m);
// Component-wise approximate equality.
bool Approximately(float a, float b, float eps = 1e-5f);
// The same rotation (q and -q are equal rotations).
bool SameRotation(const glm::quat& a, const glm::quat& b, float eps = 1e-5f);
float Lerp(float a, float b, float t);
float Clamp01(float v);
float InverseLerp(float a, float b, float v);

}  // namespace engine::math

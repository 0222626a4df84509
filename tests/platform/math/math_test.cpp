/*
 * Checks the rotation and matrix helpers by applying them to vectors with known results. Rotations
 * are compared with SameRotation and not number by number, since a quaternion and its negation
 * turn vectors alike.
 */
#include "platform/math/math.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::math;

void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // (90, 90, 0): x first turns +z down to -y... then y turns; check with vectors.
    const glm::quat q = Euler(0, 90, 0);
    ExpectVec(q * glm::vec3(0, 0, 1), {1, 0, 0});
    const glm::quat order = Euler(90, 0, 90);
    // In a quaternion product the right factor acts first, so this turns about z and then about x.
    const glm::quat manual = AngleAxis(90, {1, 0, 0}) * AngleAxis(90, {0, 0, 1});
    EXPECT_TRUE(SameRotation(order, manual));
}

TEST(Math, EulerRoundTrip) {
    const glm::vec3 cases[] = {
        {10, 20, 30}, {0, 0, 0}, {350, 5, 270}, {45, 180, 90}, {80, 300, 10}};
    for (const auto& e : cases) {
        const glm::quat q = Euler(e);
        // The angles may come back in another form, such as -10 for 350, so the rotations are
        // compared instead.
        EXPECT_TRUE(SameRotation(Euler(ToEuler(q)), q)) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Math, LookRotationTurnsZOntoForwardAndYTowardsUp) {
    const glm::quat q = LookRotation({1, 0, 0}, {0, 1, 0});
    ExpectVec(q * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectVec(q * glm::vec3(0, 1, 0), {0, 1, 0});
    // Unnormalized, non-orthogonal input: only directions count.
    const glm::quat r = LookRotation({0, 0, 5}, {0, 3, 3});
    // Taking the part along forward out of (0,3,3) leaves (0,3,0), which points along +y.
    ExpectVec(r * glm::vec3(0, 1, 0), {0, 1, 0});
    // A zero forward vector has no direction, and the result is the identity.
    EXPECT_TRUE(SameRotation(LookRotation({0, 0, 0}), kIdentityQuat));
}

TEST(Math, TrsIsTranslationRotationScale) {
    const glm::mat4 m = TRS({1, 2, 3}, Euler(0, 90, 0), {2, 1, 1});
    // The point (1,0,0) is scaled to (2,0,0), turned to (0,0,-2), moved to (1,2,1).
    ExpectVec(glm::vec3(m * glm::vec4(1, 0, 0, 1)), {1, 2, 1});
    ExpectVec(glm::vec3(Inverse(m) * glm::vec4(1, 2, 1, 1)), {1, 0, 0});
}

}  // namespace

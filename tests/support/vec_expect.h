#pragma once
// Vectors compared within a distance, with both shown when they differ.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

namespace vztest {

inline void ExpectVecNear(const glm::vec3& a, const glm::vec3& b, const std::string& what,
                          float eps = 1e-4f) {
    EXPECT_LT(glm::distance(a, b), eps) << what << ": (" << a.x << ", " << a.y << ", " << a.z
                                        << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace vztest

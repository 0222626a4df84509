/*
 * Matrices are built from a known translation, rotation and scale, taken apart again, and the
 * parts compared with the inputs. The edge cases pin down what the parts cannot tell, such as the
 * sign of a mirrored axis. The last test writes a matrix onto a node and reads back the node's
 * local values.
 */
#include "misc/matrix4x4_to_transform.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace vztest {

using engine::math::Euler;
using engine::math::TRS;

void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, eps) << a.x << "," << a.y << "," << a.z;
}

TEST(Matrix4x4ToTransform, DecomposesPlacementMatrices) {
    struct Case {
        glm::vec3 t;
        glm::vec3 euler;
        glm::vec3 s;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, 2, 3}, {10, 20, 30}, {2, 3, 4}},
        {{-5, 0.5f, 9}, {80, 190, 270}, {0.1f, 0.1f, 0.1f}},
        {{0, 0, 0}, {0, 90, 0}, {1, 5, 1}},
    };
    for (const Case& c : cases) {
        glm::vec3 p, s;
        glm::quat q;
        Matrix4x4ToTransform::DecomposeMatrix(TRS(c.t, Euler(c.euler), c.s), p, q, s);
        ExpectVec(p, c.t);
        ExpectVec(s, c.s);
        // Compared as rotations, since one rotation has many Euler triples.
        EXPECT_TRUE(engine::math::SameRotation(q, Euler(c.euler), 1e-5f))
            << c.euler.x << "," << c.euler.y;
    }
}

TEST(Matrix4x4ToTransform, AMirrorLosesItsSign) {
    glm::vec3 p, s;
    glm::quat q;
    Matrix4x4ToTransform::DecomposeMatrix(
        TRS({}, Matrix4x4ToTransform::IdentityQuaternion, {-1, 1, 1}), p, q, s);
    // A scale is its column's length: (-1, 0, 0, 0) measures 1, so the sign is gone.
    ExpectVec(s, {1, 1, 1});
    EXPECT_TRUE(engine::math::SameRotation(q, Matrix4x4ToTransform::IdentityQuaternion));
}

TEST(Matrix4x4ToTransform, ScaleUsesTheWholeColumn) {
    glm::mat4 m(1.0f);
    m[0][3] = 1;  // row 3 of column 0
    // Column 0 is (1, 0, 0, 1), of length sqrt(1 + 1); its first three rows alone would give 1.
    EXPECT_NEAR(Matrix4x4ToTransform::ExtractScaleFromMatrix(m).x, std::sqrt(2.0f), 1e-6f);
}

TEST(Matrix4x4ToTransform, TranslationMatrixIsIdentityWithALastColumn) {
    const glm::mat4 m = Matrix4x4ToTransform::TranslationMatrix({1, 2, 3});
    EXPECT_EQ(m[3], glm::vec4(1, 2, 3, 1));
    EXPECT_EQ(glm::mat3(m), glm::mat3(1.0f));
}

class SetFromMatrix : public WorldTest {};

TEST_F(SetFromMatrix, WritesLocalValues) {
    engine::Node* parent = Node("p");
    // With the parent at x = 100, writing (1, 2, 3) as a world position would leave a local x of
    // -99.
    parent->SetLocalPosition({100, 0, 0});
    engine::Node* n = Node("n", parent);
    Matrix4x4ToTransform::SetTransformFromMatrix(n, TRS({1, 2, 3}, Euler(0, 45, 0), {2, 2, 2}));
    ExpectVec(n->localPosition(), {1, 2, 3});
    ExpectVec(n->localScale(), {2, 2, 2});
    EXPECT_THROW(Matrix4x4ToTransform::SetTransformFromMatrix(nullptr, glm::mat4(1)),
                 engine::MissingReferenceError);
}

}  // namespace vztest

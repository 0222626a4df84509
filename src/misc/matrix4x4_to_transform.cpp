/*
 * Splits a placement matrix into translation, rotation and scale, each read from the matrix on its
 * own, and builds pure translation matrices. DecomposeMatrix hands the three parts back, while
 * SetTransformFromMatrix writes them to a node's local placement.
 */
#include "misc/matrix4x4_to_transform.h"

const glm::quat Matrix4x4ToTransform::IdentityQuaternion = engine::math::kIdentityQuat;
const glm::mat4 Matrix4x4ToTransform::IdentityMatrix = glm::mat4(1.0f);

// glm is column-major: matrix[c][r] is row r of column c.
glm::vec3 Matrix4x4ToTransform::ExtractTranslationFromMatrix(const glm::mat4& m) {
    return {m[3][0], m[3][1], m[3][2]};
}

// Columns 2 and 1 are where the matrix sends the z and y axes. Column 0 is not read, so a flip of
// x leaves no trace in the rotation.
glm::quat Matrix4x4ToTransform::ExtractRotationFromMatrix(const glm::mat4& m) {
    const glm::vec3 forward(m[2][0], m[2][1], m[2][2]);
    const glm::vec3 upwards(m[1][0], m[1][1], m[1][2]);
    return engine::math::LookRotation(forward, upwards);
}

// Lengths drop the sign: an unrotated x scale of -2 gives column 0 as (-2, 0, 0, 0) and comes out
// as 2.
glm::vec3 Matrix4x4ToTransform::ExtractScaleFromMatrix(const glm::mat4& m) {
    // The length of the whole four-element column, row 3 included.
    return {glm::length(m[0]), glm::length(m[1]), glm::length(m[2])};
}

void Matrix4x4ToTransform::DecomposeMatrix(const glm::mat4& matrix, glm::vec3& localPosition,
                                           glm::quat& localRotation, glm::vec3& localScale) {
    localPosition = ExtractTranslationFromMatrix(matrix);
    localRotation = ExtractRotationFromMatrix(matrix);
    localScale = ExtractScaleFromMatrix(matrix);
}

void Matrix4x4ToTransform::SetTransformFromMatrix(engine::Node* transform,
                                                  const glm::mat4& matrix) {
    if (!transform) engine::ThrowMissingReference("Node", {});
    transform->SetLocalPosition(ExtractTranslationFromMatrix(matrix));
    transform->SetLocalRotation(ExtractRotationFromMatrix(matrix));
    transform->SetLocalScale(ExtractScaleFromMatrix(matrix));
}

glm::mat4 Matrix4x4ToTransform::TranslationMatrix(const glm::vec3& offset) {
    glm::mat4 m = IdentityMatrix;
    m[3][0] = offset.x;
    m[3][1] = offset.y;
    m[3][2] = offset.z;
    return m;
}

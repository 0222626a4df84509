#pragma once
// Turns a 4x4 placement matrix back into a node's position, rotation and scale.
// Assumes no shear and no mirroring: a mirror decomposes into positive scales
// and a rotation built from columns 1 and 2 alone.
#include "platform/core/engine.h"

class Matrix4x4ToTransform {
  public:
    static const glm::quat IdentityQuaternion;
    static const glm::mat4 IdentityMatrix;

    static glm::vec3 ExtractTranslationFromMatrix(const glm::mat4& matrix);
    static glm::quat ExtractRotationFromMatrix(const glm::mat4& matrix);
    static glm::vec3 ExtractScaleFromMatrix(const glm::mat4& matrix);
    static void DecomposeMatrix(const glm::mat4& matrix, glm::vec3& localPosition,
                                glm::quat& localRotation, glm::vec3& localScale);
    static void SetTransformFromMatrix(engine::Node* transform, const glm::mat4& matrix);
    static glm::mat4 TranslationMatrix(const glm::vec3& offset);
};

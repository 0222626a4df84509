#pragma once
// AnimationClip: an asset of keyframed transform curves. Each curve moves one
// node, found by its slash path below the animator's node ("" is that node
// itself): local position, rotation (quaternions, or Euler degrees in the
// engine's z-x-y convention), scale and the active flag. Keys are in seconds,
// in time order; values between keys are interpolated linearly (quaternions
// spherically), the active flag steps. Before the first key a curve holds the
// first value, after the last key the last one; an empty key list leaves that
// property alone.
#include <string>

#include "platform/core/engine.h"

namespace engine {

struct Vec3Key {
    float time = 0;
    glm::vec3 value{0.0f};
    void Describe(FieldVisitor& v);
};

struct QuatKey {
    float time = 0;
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
    void Describe(FieldVisitor& v);
};

struct BoolKey {
    float time = 0;
    bool value = true;
    void Describe(FieldVisitor& v);
};

struct TransformCurve {
    std::string path;
    CheckedList<Vec3Key> position;
    CheckedList<QuatKey> rotation;
    CheckedList<Vec3Key> eulerRotation;  // degrees, interpolated angle by angle
    CheckedList<Vec3Key> scale;
    CheckedList<BoolKey> active;
    void Describe(FieldVisitor& v);
};

class AnimationClip : public Object {
  public:
    const char* ClassName() const override { return "AnimationClip"; }

    float length = 1;  // seconds
    bool loop = false;
    CheckedList<TransformCurve> curves;

    // Scene files describe clips with the same field list as behaviours.
    void Describe(FieldVisitor& v);
    // Throws EngineError naming the clip, the curve and the reason when the
    // length is negative or not finite, or keys are out of time order.
    void Validate() const;
    // Poses the nodes below `root` at `time` seconds into the clip (the caller
    // has already wrapped or clamped the time). Paths that name no node are skipped.
    void Apply(Node* root, float time) const;

    // Curve sampling, public for tests and tools.
    static glm::vec3 Sample(const CheckedList<Vec3Key>& keys, float time);
    static glm::quat Sample(const CheckedList<QuatKey>& keys, float time);
    static bool Sample(const CheckedList<BoolKey>& keys, float time);
};

}  // namespace engine

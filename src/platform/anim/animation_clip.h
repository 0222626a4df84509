#pragma once
// AnimationClip: an asset of keyframed transform curves. Each curve moves one
// node, found by its slash path below the animator's node ("" is that node
// itself): local position, rotation (quaternions, or Euler degrees in the
// engine's z-x-y convention), scale, the active flag and the morph target
// weights of the node's SkinnedMeshRenderer. Keys are in seconds, in time
// order. A key's interpolation says how its curve goes on to the next key:
// linearly (quaternions spherically), in a step (the key's value holds), or
// along a cubic Hermite spline with the key's out-tangent and the next key's
// in-tangent (value per second, glTF's CUBICSPLINE); the active flag always
// steps. Before the first key a curve holds the first value, after the last
// key the last one; an empty key list leaves that property alone.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

enum class Interpolation { Linear, Step, Cubic };

struct Vec3Key {
    float time = 0;
    glm::vec3 value{0.0f};
    Interpolation interpolation = Interpolation::Linear;
    glm::vec3 inTangent{0.0f}, outTangent{0.0f};  // Cubic
    void Describe(FieldVisitor& v);
};

struct QuatKey {
    float time = 0;
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
    Interpolation interpolation = Interpolation::Linear;
    // Cubic: (x, y, z, w) per second. Not quaternions of their own, so not
    // normalised as a quat field would be.
    glm::vec4 inTangent{0.0f}, outTangent{0.0f};
    void Describe(FieldVisitor& v);
};

struct BoolKey {
    float time = 0;
    bool value = true;
    void Describe(FieldVisitor& v);
};

// One weight per morph target.
struct WeightsKey {
    float time = 0;
    CheckedList<float> value;
    Interpolation interpolation = Interpolation::Linear;
    CheckedList<float> inTangent, outTangent;  // Cubic: as many as `value`, or none (zeros)
    void Describe(FieldVisitor& v);
};

struct TransformCurve {
    std::string path;
    CheckedList<Vec3Key> position;
    CheckedList<QuatKey> rotation;
    CheckedList<Vec3Key> eulerRotation;  // degrees, interpolated angle by angle
    CheckedList<Vec3Key> scale;
    CheckedList<BoolKey> active;
    CheckedList<WeightsKey> weights;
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
    // length is negative or not finite, keys are out of time order, or a
    // weights key holds another number of weights than the curve's first.
    void Validate() const;
    // Poses the nodes below `root` at `time` seconds into the clip (the caller
    // has already wrapped or clamped the time). Paths that name no node, and
    // weights curves on a node without a SkinnedMeshRenderer, are skipped.
    void Apply(Node* root, float time) const;

    // Curve sampling, public for tests and tools.
    static glm::vec3 Sample(const CheckedList<Vec3Key>& keys, float time);
    static glm::quat Sample(const CheckedList<QuatKey>& keys, float time);
    static bool Sample(const CheckedList<BoolKey>& keys, float time);
    static std::vector<float> Sample(const CheckedList<WeightsKey>& keys, float time);
};

}  // namespace engine

VZ_ENUM_NAMES(engine::Interpolation, {"Linear", 0}, {"Step", 1}, {"Cubic", 2});

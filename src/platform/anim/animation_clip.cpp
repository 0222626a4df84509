/*
 * Samples keyed curves at a point in time and writes the results to the nodes below a root. Each
 * Sample finds the two keys around the time through shared helpers, then steps, blends linearly or
 * follows a cubic spline, as the earlier key says. Apply resolves each curve's path and calls
 * Sample for the properties that have keys. The search assumes keys in time order and does not
 * check it; Validate does, so it belongs before the first Apply.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/render/skinned_mesh_renderer.h"

namespace engine {

namespace {
// The fields every interpolated key has, whatever its value's type.
template <class Key>
void DescribeInterpolatedKey(FieldVisitor& v, Key& key) {
    v.Field("time", key.time);
    v.Field("value", key.value);
    v.Field("interpolation", key.interpolation);
    v.Field("inTangent", key.inTangent);
    v.Field("outTangent", key.outTangent);
}
}  // namespace

void Vec3Key::Describe(FieldVisitor& v) {
    DescribeInterpolatedKey(v, *this);
}
void QuatKey::Describe(FieldVisitor& v) {
    DescribeInterpolatedKey(v, *this);
}
void WeightsKey::Describe(FieldVisitor& v) {
    DescribeInterpolatedKey(v, *this);
}

// Has no interpolation or tangents: a switch holds its value until the next key.
void BoolKey::Describe(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("value", value);
}

void TransformCurve::Describe(FieldVisitor& v) {
    v.Field("path", path);
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("eulerRotation", eulerRotation);
    v.Field("scale", scale);
    v.Field("active", active);
    v.Field("weights", weights);
}

void AnimationClip::Describe(FieldVisitor& v) {
    v.Field("length", length);
    v.Field("loop", loop);
    v.Field("curves", curves);
}

namespace {

// Index of the first key later than `time` (keys are in time order).
template <class Key>
size_t After(const std::vector<Key>& keys, float time) {
    // A key exactly at the time counts as passed: with keys at 0, 1 and 2, time 1 gives index 2.
    return static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), time,
                                                [](float t, const Key& k) { return t < k.time; }) -
                               keys.begin());
}

// The two keys around `time` and the fraction between them; a == b outside the keys.
template <class Key>
void Bracket(const std::vector<Key>& keys, float time, const Key*& a, const Key*& b, float& f) {
    // The list must not be empty, as front and back are read unchecked. With keys at 0, 1 and 3,
    // time 1.5 gives index 2, so a is the key at 1, b the key at 3 and f = 0.5 / 2 = 0.25.
    const size_t i = After(keys, time);
    if (i == 0) {
        a = b = &keys.front();
        f = 0;
    } else if (i == keys.size()) {
        a = b = &keys.back();
        f = 0;
    } else {
        a = &keys[i - 1];
        b = &keys[i];
        const float span = b->time - a->time;
        // Of several keys at one time the last becomes a, since the search passes them all;
        // ordered keys thus give a span above 0, and the other case only keeps a zero from being
        // divided by.
        f = span > 0 ? (time - a->time) / span : 1.0f;
    }
}

// The cubic Hermite spline from p0 to p1 at fraction f of a span of `span`
// seconds, the tangents m0, m1 in value per second.
template <class V>
V Hermite(const V& p0, const V& m0, const V& p1, const V& m1, float f, float span) {
    // The tangents are multiplied by the span because f runs from 0 to 1, not in seconds. From 0
    // to 1 with zero tangents, f = 0.25 gives 3 × 0.0625 − 2 × 0.015625 = 0.15625, a slow start.
    const float f2 = f * f, f3 = f2 * f;
    return (2 * f3 - 3 * f2 + 1) * p0 + (f3 - 2 * f2 + f) * span * m0 + (-2 * f3 + 3 * f2) * p1 +
           (f3 - f2) * span * m1;
}

template <class Key>
void CheckOrder(const AnimationClip& clip, const TransformCurve& c, const CheckedList<Key>& keys,
                const char* property) {
    for (size_t i = 0; i < keys.size(); ++i) {
        const float t = keys.items()[i].time;
        // Has to come before the order test: a comparison with NaN is false, so a NaN time would
        // pass as ordered.
        if (!std::isfinite(t))
            throw EngineError("animation clip '" + clip.name + "', curve '" + c.path + "', " +
                              property + " key " + std::to_string(i) +
                              ": the time is not a finite number");
        // Equal times are allowed; they make a jump, the later key taking over at that instant.
        if (i > 0 && t < keys.items()[i - 1].time)
            throw EngineError("animation clip '" + clip.name + "', curve '" + c.path + "', " +
                              property + " key " + std::to_string(i) +
                              ": keys are not in time order");
    }
}

}  // namespace

glm::vec3 AnimationClip::Sample(const CheckedList<Vec3Key>& keys, float time) {
    if (keys.empty()) return glm::vec3(0.0f);
    const Vec3Key *a, *b;
    float f;
    Bracket(keys.items(), time, a, b, f);
    // When a and b are the same key, the time lies outside the keys and the value is held,
    // whatever the key's mode. Otherwise the earlier key's mode rules the whole stretch up to the
    // next key.
    switch (a == b ? Interpolation::Step : a->interpolation) {
        case Interpolation::Step:
            return a->value;
        case Interpolation::Cubic:
            // The segment leaves a along its out tangent and arrives at b along its in tangent;
            // the other two tangents belong to the neighbouring segments.
            return Hermite(a->value, a->outTangent, b->value, b->inTangent, f, b->time - a->time);
        case Interpolation::Linear:
            break;
    }
    return glm::mix(a->value, b->value, f);
}

glm::quat AnimationClip::Sample(const CheckedList<QuatKey>& keys, float time) {
    if (keys.empty()) return math::kIdentityQuat;
    const QuatKey *a, *b;
    float f;
    Bracket(keys.items(), time, a, b, f);
    switch (a == b ? Interpolation::Step : a->interpolation) {
        case Interpolation::Step:
            return glm::normalize(a->value);
        case Interpolation::Cubic: {
            // The spline runs on the four components as plain numbers, so the result is not of
            // unit length and is normalised below. Unlike slerp, it does not flip a sign to take
            // the shorter way round.
            const glm::vec4 p0(a->value.x, a->value.y, a->value.z, a->value.w);
            const glm::vec4 p1(b->value.x, b->value.y, b->value.z, b->value.w);
            const glm::vec4 q = Hermite(p0, a->outTangent, p1, b->inTangent, f, b->time - a->time);
            // A zero quaternion has no direction to normalise, so the earlier key's rotation
            // stands in.
            if (glm::dot(q, q) <= 0.0f) return glm::normalize(a->value);
            // The glm::quat constructor takes w first, while the vector holds it last.
            return glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
        }
        case Interpolation::Linear:
            break;
    }
    // Slerp expects unit quaternions, so both keys are normalised first.
    return glm::normalize(glm::slerp(glm::normalize(a->value), glm::normalize(b->value), f));
}

std::vector<float> AnimationClip::Sample(const CheckedList<WeightsKey>& keys, float time) {
    if (keys.empty()) return {};
    const WeightsKey *a, *b;
    float f;
    Bracket(keys.items(), time, a, b, f);
    const std::vector<float>& p0 = a->value.items();
    // The result starts as a copy of the earlier key's weights and keeps their count; what the
    // loop below does not reach stays at that key's value.
    std::vector<float> out = p0;
    const Interpolation how = a == b ? Interpolation::Step : a->interpolation;
    if (how == Interpolation::Step) return out;
    const std::vector<float>& p1 = b->value.items();
    const float span = b->time - a->time;
    // A tangent list that is missing (or short) counts as zeros.
    auto at = [](const CheckedList<float>& l, size_t i) {
        return i < l.size() ? l.items()[i] : 0.0f;
    };
    // Stops at the shorter list: from 0, 100 towards the single weight 50, f = 0.5 gives 25, 100
    // in linear mode.
    for (size_t i = 0; i < out.size() && i < p1.size(); ++i)
        out[i] = how == Interpolation::Cubic
                     ? Hermite(p0[i], at(a->outTangent, i), p1[i], at(b->inTangent, i), f, span)
                     : p0[i] + (p1[i] - p0[i]) * f;
    return out;
}

bool AnimationClip::Sample(const CheckedList<BoolKey>& keys, float time) {
    // Without keys a node counts as active.
    if (keys.empty()) return true;
    const size_t i = After(keys.items(), time);
    // Before the first key its value already holds. With false at 0 and true at 2, time 1.9 gives
    // false and time 2 gives true.
    return keys.items()[i == 0 ? 0 : i - 1].value;
}

void AnimationClip::Validate() const {
    // Zero is a valid length. The finite test also catches NaN, which the comparison with 0 would
    // let through.
    if (!std::isfinite(length) || length < 0)
        throw EngineError("animation clip '" + name + "': the length " + std::to_string(length) +
                          " is not a duration in seconds");
    for (const TransformCurve& c : curves) {
        CheckOrder(*this, c, c.position, "position");
        CheckOrder(*this, c, c.rotation, "rotation");
        CheckOrder(*this, c, c.eulerRotation, "eulerRotation");
        CheckOrder(*this, c, c.scale, "scale");
        CheckOrder(*this, c, c.active, "active");
        CheckOrder(*this, c, c.weights, "weights");
        // Every key is compared with the first, so that blending between any two keys covers all
        // the weights.
        for (size_t i = 1; i < c.weights.size(); ++i)
            if (c.weights.items()[i].value.size() != c.weights.items()[0].value.size())
                throw EngineError("animation clip '" + name + "', curve '" + c.path +
                                  "', weights key " + std::to_string(i) + ": " +
                                  std::to_string(c.weights.items()[i].value.size()) +
                                  " weights where the first key has " +
                                  std::to_string(c.weights.items()[0].value.size()));
    }
}

// Uses the time as given, without wrapping or clamping it to the clip's length; looping is up to
// the caller. Past the last key the curves simply hold their last value.
void AnimationClip::Apply(Node* root, float time) const {
    for (const TransformCurve& c : curves) {
        Node* n = c.path.empty() ? root : root->Find(c.path);
        // A curve whose node is not below this root is skipped, and the remaining curves still
        // apply.
        if (!n) continue;
        // A property without keys is left as the node has it; without this test the defaults for
        // empty lists would reset it, here to position 0.
        if (!c.position.empty()) n->SetLocalPosition(Sample(c.position, time));
        if (!c.rotation.empty()) n->SetLocalRotation(Sample(c.rotation, time));
        // Comes after the quaternion curve and sets the same rotation, so the Euler keys win where
        // a curve has both.
        if (!c.eulerRotation.empty())
            n->SetLocalRotation(math::Euler(Sample(c.eulerRotation, time)));
        if (!c.scale.empty()) n->SetLocalScale(Sample(c.scale, time));
        if (!c.weights.empty())
            if (auto* r = n->GetComponent<SkinnedMeshRenderer>())
                r->SetBlendShapeWeights(Sample(c.weights, time));
        // Last, so that a node switched off by its curve still gets its pose.
        if (!c.active.empty()) n->SetActive(Sample(c.active, time));
    }
}

}  // namespace engine

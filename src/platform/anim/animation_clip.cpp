/*
 * Turns keyed curves into poses: Apply finds each curve's node under a root, samples the property
 * lists that have keys and writes the results to that node. The Sample overloads rest on one
 * binary search, After, which Bracket extends to two neighbouring keys and a blend fraction. The
 * search needs keys in time order but does not check it; Validate does, throwing at the first bad
 * key it meets. Sampling stores nothing in the clip, so one clip can pose several roots at
 * different times.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Vec3Key::Describe(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("value", value);
}

void QuatKey::Describe(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("value", value);
}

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
    // A key exactly at `time` counts as reached. With keys at 0, 1, 1 and 2, time 1 gives index 3,
    // so of two keys at the same time the later one in the list wins.
    return static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), time,
                                                [](float t, const Key& k) { return t < k.time; }) -
                               keys.begin());
}

// The two keys around `time` and the fraction between them; a == b outside the keys.
template <class Key>
void Bracket(const std::vector<Key>& keys, float time, const Key*& a, const Key*& b, float& f) {
    // The list must not be empty: front() and back() below need a key, which is why the Sample
    // overloads return early.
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
        // Keys at 1 and 3 with time 1.5 give 0.5 / 2 = 0.25, a quarter of the way from a to b.
        f = span > 0 ? (time - a->time) / span : 1.0f;
    }
}

template <class Key>
void CheckOrder(const AnimationClip& clip, const TransformCurve& c, const CheckedList<Key>& keys,
                const char* property) {
    for (size_t i = 0; i < keys.size(); ++i) {
        const float t = keys.items()[i].time;
        // Tested before the order, because NaN compares false with everything and would pass the
        // test below.
        if (!std::isfinite(t))
            throw EngineError("animation clip '" + clip.name + "', curve '" + c.path + "', " +
                              property + " key " + std::to_string(i) +
                              ": the time is not a finite number");
        // Equal times are allowed; two such keys make a jump in the curve.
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
    return glm::mix(a->value, b->value, f);
}

glm::quat AnimationClip::Sample(const CheckedList<QuatKey>& keys, float time) {
    if (keys.empty()) return math::kIdentityQuat;
    const QuatKey *a, *b;
    float f;
    Bracket(keys.items(), time, a, b, f);
    if (a == b) return glm::normalize(a->value);
    // slerp expects unit quaternions, so both keys are normalized first; the outer normalize
    // removes rounding error from the blend.
    return glm::normalize(glm::slerp(glm::normalize(a->value), glm::normalize(b->value), f));
}

bool AnimationClip::Sample(const CheckedList<BoolKey>& keys, float time) {
    if (keys.empty()) return true;
    const size_t i = After(keys.items(), time);
    // No blending: with true at 0 and false at 2, time 1.9 still gives true and time 2 gives
    // false.
    return keys.items()[i == 0 ? 0 : i - 1].value;
}

void AnimationClip::Validate() const {
    // A length of 0 passes. NaN needs the isfinite test, since `length < 0` is false for it.
    if (!std::isfinite(length) || length < 0)
        throw EngineError("animation clip '" + name + "': the length " + std::to_string(length) +
                          " is not a duration in seconds");
    for (const TransformCurve& c : curves) {
        CheckOrder(*this, c, c.position, "position");
        CheckOrder(*this, c, c.rotation, "rotation");
        CheckOrder(*this, c, c.eulerRotation, "eulerRotation");
        CheckOrder(*this, c, c.scale, "scale");
        CheckOrder(*this, c, c.active, "active");
    }
}

void AnimationClip::Apply(Node* root, float time) const {
    for (const TransformCurve& c : curves) {
        Node* n = c.path.empty() ? root : root->Find(c.path);
        if (!n) continue;
        // An empty list must be tested here, because Sample answers it with a fallback value: an
        // empty scale list would otherwise shrink the node to zero.
        if (!c.position.empty()) n->SetLocalPosition(Sample(c.position, time));
        if (!c.rotation.empty()) n->SetLocalRotation(Sample(c.rotation, time));
        // Written after the quaternion curve, so the Euler keys win when a curve has both.
        if (!c.eulerRotation.empty())
            n->SetLocalRotation(math::Euler(Sample(c.eulerRotation, time)));
        if (!c.scale.empty()) n->SetLocalScale(Sample(c.scale, time));
        // Last, so that a node switched off by its curve still gets its pose.
        if (!c.active.empty()) n->SetActive(Sample(c.active, time));
    }
}

}  // namespace engine

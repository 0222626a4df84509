// A glTF animation as an AnimationClip: one curve per animated node, at the
// node's path, in the engine's frame (translations negate x, rotations keep
// x and negate y and z; tangents turn with their values).
#include <map>

#include "platform/anim/animation_clip.h"
#include "platform/content/gltf_model.h"
#include "platform/core/content_limits.h"
#include "platform/core/world.h"

namespace engine::content {

namespace {

// Each match assigns `out` and returns true through the comma operator. An empty name counts as
// LINEAR, which is glTF's default; on false `out` is not set, so the caller must not read it.
bool InterpolationOf(const std::string& s, Interpolation& out) {
    if (s == "LINEAR" || s.empty()) return out = Interpolation::Linear, true;
    if (s == "STEP") return out = Interpolation::Step, true;
    if (s == "CUBICSPLINE") return out = Interpolation::Cubic, true;
    return false;
}

glm::vec3 Translation(const float* p) {
    return {-p[0], p[1], p[2]};
}
// Mirroring along x leaves a scale along the axes as it is, so nothing is negated.
glm::vec3 Scale(const float* p) {
    return {p[0], p[1], p[2]};
}
// In a space mirrored along x, turns about x keep their sense while turns about y and z reverse:
// (0, 0.707, 0, 0.707) becomes (0, -0.707, 0, 0.707). Returns a plain vec4 because tangents pass
// through here too, and they are not unit quaternions.
glm::vec4 Rotation(const float* p) {
    return {p[0], -p[1], -p[2], p[3]};  // x, y, z, w
}

// The number of morph targets of the node's mesh: -1 without a valid mesh, 0 for a mesh without
// primitives or targets. The first primitive speaks for all, since glTF requires the same number
// in each.
int TargetsOf(const tinygltf::Model& m, const tinygltf::Node& node) {
    if (node.mesh < 0 || size_t(node.mesh) >= m.meshes.size()) return -1;
    const auto& prims = m.meshes[size_t(node.mesh)].primitives;
    return prims.empty() ? 0 : int(prims.front().targets.size());
}

// One channel's keys, into its curve. `values` holds `per` floats a value,
// three values a key for Cubic (in-tangent, value, out-tangent).
bool AddKeys(TransformCurve& curve, const std::string& property, const std::vector<float>& times,
             const std::vector<float>& values, size_t per, Interpolation how) {
    // Finds a value's first float with no bounds check; the caller must have matched the number of
    // values to the keys. With three floats a value, key 2 starts at 2 * 3 = 6 when linear, and
    // its cubic value at (2 * 3 + 1) * 3 = 21.
    const bool cubic = how == Interpolation::Cubic;
    auto at = [&](size_t key, size_t which) {
        return &values[((cubic ? key * 3 + which : key)) * per];
    };
    const size_t valueSlot = cubic ? 1 : 0;
    for (size_t k = 0; k < times.size(); ++k) {
        if (property == "translation" || property == "scale") {
            auto convert = property == "translation" ? Translation : Scale;
            Vec3Key key;
            key.time = times[k];
            key.interpolation = how;
            key.value = convert(at(k, valueSlot));
            if (cubic) key.inTangent = convert(at(k, 0)), key.outTangent = convert(at(k, 2));
            (property == "translation" ? curve.position : curve.scale).push_back(key);
        } else if (property == "rotation") {
            QuatKey key;
            key.time = times[k];
            key.interpolation = how;
            const glm::vec4 q = Rotation(at(k, valueSlot));
            // A zero quaternion cannot be normalised, so it becomes the identity. glm takes w
            // first, hence the changed order.
            key.value = glm::dot(q, q) > 0 ? glm::normalize(glm::quat(q.w, q.x, q.y, q.z))
                                           : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            // Left at their own length: a tangent is a rate of change, and normalising it would
            // alter the curve.
            if (cubic) key.inTangent = Rotation(at(k, 0)), key.outTangent = Rotation(at(k, 2));
            curve.rotation.push_back(key);
        } else {
            // Only weights get here, since the caller skips other properties. Each key copies its
            // own `per` floats, one for each morph target.
            WeightsKey key;
            key.time = times[k];
            key.interpolation = how;
            auto list = [&](size_t which) {
                const float* p = at(k, which);
                return CheckedList<float>(std::vector<float>(p, p + per));
            };
            key.value = list(valueSlot);
            if (cubic) key.inTangent = list(0), key.outTangent = list(2);
            curve.weights.push_back(std::move(key));
        }
    }
    return true;
}

}  // namespace

// Gathers the curves in a local vector and creates the clip only when all channels have been read,
// so an earlier error leaves no object in the world. `index` must be a valid animation of the
// model. `keysUsed` carries over from call to call, since the limit is shared by the animations of
// a file.
AnimationClip* ReadGltfAnimationAt(const tinygltf::Model& m, int index, const GltfNodeTree& tree,
                                   const std::string& name, uint64_t& keysUsed,
                                   std::string& error) {
    const tinygltf::Animation& source = m.animations[size_t(index)];
    std::vector<TransformCurve> curves;
    // Holds an index and not a pointer, because `curves` may move its elements as it grows.
    std::map<int, size_t> curveOf;  // node -> curve
    float length = 0;
    for (size_t c = 0; c < source.channels.size(); ++c) {
        const tinygltf::AnimationChannel& ch = source.channels[c];
        const std::string where = "channel " + std::to_string(c) + ": ";
        const std::string& property = ch.target_path;
        if (property != "translation" && property != "rotation" && property != "scale" &&
            property != "weights")
            continue;  // a property of an extension: nothing the engine animates
        // glTF lets a channel leave out its node; there is then nothing here to animate.
        if (ch.target_node < 0) continue;
        if (size_t(ch.target_node) >= m.nodes.size())
            return error = where + "node " + std::to_string(ch.target_node) +
                           " does not exist (the file has " + std::to_string(m.nodes.size()) + ")",
                   nullptr;
        if (ch.sampler < 0 || size_t(ch.sampler) >= source.samplers.size())
            return error = where + "sampler " + std::to_string(ch.sampler) +
                           " does not exist (the animation has " +
                           std::to_string(source.samplers.size()) + ")",
                   nullptr;
        const tinygltf::AnimationSampler& s = source.samplers[size_t(ch.sampler)];
        Interpolation how;
        if (!InterpolationOf(s.interpolation, how))
            return error = where + "unknown interpolation '" + s.interpolation +
                           "' (LINEAR, STEP or CUBICSPLINE)",
                   nullptr;
        std::vector<float> times, values;
        if (!ReadNumbers(m, s.input, 1, limits::MAX_ANIMATION_VALUES, keysUsed, "values", times,
                         error))
            return error = where + error, nullptr;
        // Added before the output is measured, so that key times and values draw on the same
        // limit.
        keysUsed += times.size();
        size_t per = property == "rotation" ? 4 : 3;
        if (property == "weights") {
            const int targets = TargetsOf(m, m.nodes[size_t(ch.target_node)]);
            if (targets <= 0)
                return error = where + "weights for node '" + tree.paths[size_t(ch.target_node)] +
                               "', whose mesh has no morph targets",
                       nullptr;
            per = size_t(targets);
        }
        // Elements of the output: a value a key (three for CUBICSPLINE), a weights
        // value being one scalar per morph target.
        const int components = property == "weights" ? 1 : int(per);
        // Five cubic keys for 4 morph targets need 5 * 3 * 4 = 60 scalars; five cubic rotations
        // need 15 elements of four floats each. Widened to 64 bits before multiplying.
        const uint64_t expected = uint64_t(times.size()) * (how == Interpolation::Cubic ? 3 : 1) *
                                  (property == "weights" ? per : 1);
        if (s.output < 0 || size_t(s.output) >= m.accessors.size())
            return error = where + Accessor(s.output) + " does not exist (the file has " +
                           std::to_string(m.accessors.size()) + ")",
                   nullptr;
        // The count must match exactly, because AddKeys works out its positions from the number of
        // keys alone.
        if (m.accessors[size_t(s.output)].count != expected)
            return error = where + "output " + Accessor(s.output) + " has " +
                           std::to_string(m.accessors[size_t(s.output)].count) + " elements for " +
                           std::to_string(times.size()) + " keys (" + std::to_string(expected) +
                           " expected)",
                   nullptr;
        // Counts elements and not floats, so a rotation uses up one. Comparing with what is left
        // avoids a sum that could overflow.
        if (expected > limits::MAX_ANIMATION_VALUES - keysUsed)
            return error = where + "output " + Accessor(s.output) + " has " +
                           std::to_string(expected) +
                           " values: the animations of a file hold at most " +
                           std::to_string(limits::MAX_ANIMATION_VALUES) + " values in all (" +
                           std::to_string(limits::MAX_ANIMATION_VALUES - keysUsed) + " left)",
                   nullptr;
        // The shared limit was applied just above, so this read gets its own exact limit and
        // starts from zero used.
        if (!ReadNumbers(m, s.output, components, expected, 0, "values", values, error))
            return error = where + error, nullptr;
        keysUsed += expected;
        // Keeps an empty channel from making a curve without keys, and makes times.back() below
        // valid.
        if (times.empty()) continue;
        // emplace leaves an existing entry alone, so a node's translation and rotation channels
        // land in the same curve.
        auto [it, added] = curveOf.emplace(ch.target_node, curves.size());
        if (added) {
            curves.emplace_back();
            curves.back().path = tree.paths[size_t(ch.target_node)];
        }
        TransformCurve& curve = curves[it->second];
        // Channels without keys were skipped above, so a non-empty list means an earlier channel
        // filled it. Appending a second one would run its keys on after the first's.
        const bool taken = property == "translation" ? !curve.position.empty()
                           : property == "rotation"  ? !curve.rotation.empty()
                           : property == "scale"     ? !curve.scale.empty()
                                                     : !curve.weights.empty();
        if (taken)
            return error =
                       where + "a second " + property + " channel for node '" + curve.path + "'",
                   nullptr;
        AddKeys(curve, property, times, values, per, how);
        length = std::max(length, times.back());
    }
    AnimationClip* clip = World::Require().CreateObject<AnimationClip>();
    clip->name = name;
    clip->length = length;
    // glTF stores no loop setting, so the clip starts out as one that plays once.
    clip->loop = false;
    clip->curves = CheckedList<TransformCurve>(std::move(curves));
    // Validate reports by throwing, while this function reports through `error`. The clip already
    // belongs to the world by now, so a refused one has to be destroyed here or it would stay
    // behind.
    try {
        clip->Validate();
    } catch (const EngineError& e) {
        World::Require().Destroy(clip);
        return error = e.what(), nullptr;
    }
    return clip;
}

}  // namespace engine::content

// Curve sampling between keys (linear, step, cubic Hermite), weights curves
// and a controller state's wrap, which glTF animations rely on.
#include "platform/anim/animation_clip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/animator_runner.h"
#include "platform/render/mesh.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "support/core_world_fixture.h"
#include "support/vec_expect.h"

namespace vztest {
namespace {

using engine::AnimationClip;
using engine::CheckedList;
using engine::Interpolation;
using engine::QuatKey;
using engine::Vec3Key;
using engine::WeightsKey;

// The tangents default to zero, so a Cubic key made without them eases flat at both ends. The
// interpolation stored in a key governs the span that starts at it, which is why the cases below
// set Step or Cubic on the earlier key and leave the later one Linear.
Vec3Key Key(float time, glm::vec3 value, Interpolation how = Interpolation::Linear,
            glm::vec3 in = glm::vec3(0.0f), glm::vec3 out = glm::vec3(0.0f)) {
    Vec3Key k;
    k.time = time, k.value = value, k.interpolation = how, k.inTangent = in, k.outTangent = out;
    return k;
}

// Each case samples one key list at one time, with keys 2 s apart wherever the time falls between
// them, so the fraction f in the formulas is time / 2. The last two cases check that a time
// outside the keys gives the nearest end value instead of running on.
TEST(CurveSampling, EachInterpolationGoesFromAKeyToTheNextItsOwnWay) {
    struct Case {
        const char* name;
        CheckedList<Vec3Key> keys;
        float time;
        glm::vec3 expected;
    };
    const glm::vec3 zero(0.0f), two(2.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"linear half way", {Key(0, zero), Key(2, two)}, 1.0f, {1, 0, 0}},
        {"step holds the earlier key",
         {Key(0, zero, Interpolation::Step), Key(2, two)},
         1.9f,
         zero},
        {"step reaches the later key on its time",
         {Key(0, zero, Interpolation::Step), Key(2, two)},
         2.0f,
         two},
        // Zero tangents: the smoothstep 3f^2 - 2f^3 of the way, 0.15625 at f = 0.25.
        {"cubic with flat tangents eases",
         {Key(0, zero, Interpolation::Cubic), Key(2, two)},
         0.5f,
         {2 * 0.15625f, 0, 0}},
        // Tangents are per second: an out-tangent of 1 over a 2 s span adds
        // (f^3 - 2f^2 + f) * 2 * 1 = 0.140625 * 2 at f = 0.25.
        {"cubic tangents count per second",
         {Key(0, zero, Interpolation::Cubic, zero, {1, 0, 0}), Key(2, two)},
         0.5f,
         {2 * 0.15625f + 2 * 0.140625f, 0, 0}},
        {"the later key's in-tangent shapes the end",
         {Key(0, zero, Interpolation::Cubic), Key(2, two, Interpolation::Linear, {-1, 0, 0})},
         1.5f,
         // f = 0.75: 2 * (3f^2 - 2f^3) + 2 * -1 * (f^3 - f^2)
         {2 * 0.84375f + 2 * -1 * (0.421875f - 0.5625f), 0, 0}},
        {"before the first key", {Key(1, two), Key(2, zero)}, 0.0f, two},
        {"after the last key", {Key(0, zero, Interpolation::Cubic), Key(2, two)}, 5.0f, two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sample is static and takes just the keys and a time, so this table needs neither a World
        // nor a clip object.
        ExpectVecNear(AnimationClip::Sample(c.keys, c.time), c.expected, c.name);
    }
}

// Only the interpolation of key a is changed here, because the earlier key decides how the span up
// to b is crossed. Step must still give a's rotation at 0.9, and Cubic must blend without losing
// unit length.
TEST(CurveSampling, RotationsStepOrFollowTheSplineAndStayUnitQuaternions) {
    const glm::quat none(1, 0, 0, 0);
    const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    QuatKey a, b;
    a.time = 0, a.value = none;
    b.time = 1, b.value = quarter;
    a.interpolation = Interpolation::Step;
    // The dot product of two equal unit quaternions is 1, so this says the sample is still the
    // rotation of key a shortly before b is reached.
    EXPECT_NEAR(glm::dot(AnimationClip::Sample(CheckedList<QuatKey>{a, b}, 0.9f), none), 1.0f,
                1e-5f);
    // Flat tangents: the components ease and are normalised again; half way
    // the ease is exactly half, so the result is the half-way rotation.
    a.interpolation = Interpolation::Cubic;
    const glm::quat mid = AnimationClip::Sample(CheckedList<QuatKey>{a, b}, 0.5f);
    // A plain blend of the components of two different unit quaternions is shorter than 1, so this
    // would fail if the result were not normalised afterwards.
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, hence the absolute value before
    // comparing with 1.
    EXPECT_NEAR(std::abs(glm::dot(mid, glm::slerp(none, quarter, 0.5f))), 1.0f, 1e-5f);
}

// The animator runner plays the clips.
class ClipTest : public CoreWorldTest {
  protected:
    // The runner goes in while the fixture is constructed, before a test body can add an Animator
    // that depends on it.
    ClipTest() { engine::AnimatorRunner::Install(world); }
};

TEST_F(ClipTest, WeightsBlendOneNumberPerTargetAndAClipRefusesRaggedKeys) {
    WeightsKey a, b;
    a.time = 0, a.value = CheckedList<float>{0.0f, 1.0f};
    b.time = 1, b.value = CheckedList<float>{1.0f, 0.0f};
    const std::vector<float> mid = AnimationClip::Sample(CheckedList<WeightsKey>{a, b}, 0.25f);
    ASSERT_EQ(mid.size(), 2u);
    EXPECT_NEAR(mid[0], 0.25f, 1e-6f);
    EXPECT_NEAR(mid[1], 0.75f, 1e-6f);

    auto* clip = world.CreateObject<AnimationClip>();
    clip->name = "ragged";
    // Key b shrinks to one weight while a keeps two. The message counts keys from zero, so the
    // offender is reported as key 1 and measured against the first key.
    b.value = CheckedList<float>{1.0f};
    engine::TransformCurve curve;
    curve.path = "Face";
    curve.weights = CheckedList<WeightsKey>{a, b};
    clip->curves.push_back(curve);
    try {
        clip->Validate();
        ADD_FAILURE() << "a weights key of another length was taken";
    } catch (const engine::EngineError& e) {
        EXPECT_STREQ(e.what(),
                     "animation clip 'ragged', curve 'Face', weights key 1: 1 weights where the "
                     "first key has 2");
    }
}

// After 1.5 s a looping 1 s clip is half way through its second cycle, so x is 0.5, while one that
// plays once holds its end at x = 1. StateWrap::Clip follows the clip's own flag; Loop and Once
// are each paired with a clip flag that says the opposite, to show that the state wins.
TEST_F(ClipTest, AStateWrapsAsItSaysWhateverItsClipSays) {
    struct Case {
        engine::StateWrap wrap;
        bool clipLoops;
        float expectedX;  // after 1.5 s of a 1 s clip moving x from 0 to 1
    };
    const Case cases[] = {
        {engine::StateWrap::Clip, false, 1.0f},
        {engine::StateWrap::Clip, true, 0.5f},
        {engine::StateWrap::Loop, false, 0.5f},
        {engine::StateWrap::Once, true, 1.0f},
    };
    for (const Case& c : cases) {
        // The last digit of the trace number is the clip's loop flag and the digits before it are
        // the wrap's enum value, so a failure identifies its row.
        SCOPED_TRACE(int(c.wrap) * 10 + int(c.clipLoops));
        auto* clip = world.CreateObject<AnimationClip>();
        clip->length = 1;
        clip->loop = c.clipLoops;
        engine::TransformCurve curve;
        curve.position = CheckedList<Vec3Key>{Key(0, glm::vec3(0.0f)), Key(1, {1, 0, 0})};
        clip->curves.push_back(curve);
        auto* controller = world.CreateObject<engine::AnimatorController>();
        controller->AddLayer("Base").AddState("Go", clip);
        // AddState takes the name and the clip, so the wrap is set on the stored state afterwards,
        // before an animator uses the controller.
        controller->layers[0].states[0].wrap = c.wrap;
        engine::Node* n = Node("Mover");
        auto* animator = world.AddComponent<engine::Animator>(n);
        animator->controller = controller;
        // No Play call is needed: "Go" is the layer's first state, and the animator enters it by
        // default.
        Seconds(1.5);
        // One frame of 1/30 s moves x by about 0.033, so the tolerance forgives one frame but
        // still tells 0.5 from 1.
        EXPECT_NEAR(n->localPosition().x, c.expectedX, 0.05f);
        // The reported loop flag is the resolved one: true for Loop, the clip's own flag for Clip,
        // and false for Once even though that clip loops.
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).loop,
                  c.wrap == engine::StateWrap::Loop ||
                      (c.wrap == engine::StateWrap::Clip && c.clipLoops));
        world.Destroy(n);
    }
}

TEST_F(ClipTest, AWeightsCurveSetsTheWeightsOfTheRendererOnItsNode) {
    auto* mesh = engine::Mesh::Quad();
    engine::Mesh::BlendShape shape;
    shape.name = "Raise";
    // One delta per vertex, each a full unit up, so a weight of w raises the whole quad by w.
    shape.deltaPositions.assign(mesh->vertices().size(), glm::vec3(0, 1, 0));
    mesh->AddBlendShape(shape);
    engine::Node* root = Node("Cat");
    engine::Node* face = Node("Face", root);
    auto* renderer = world.AddComponent<engine::SkinnedMeshRenderer>(face);
    renderer->mesh = mesh;
    auto* clip = world.CreateObject<AnimationClip>();
    WeightsKey a, b;
    a.time = 0, a.value = CheckedList<float>{0.0f};
    b.time = 1, b.value = CheckedList<float>{1.0f};
    engine::TransformCurve curve;
    curve.path = "Face";
    curve.weights = CheckedList<WeightsKey>{a, b};
    clip->curves.push_back(curve);
    // Apply poses the tree under root directly, with no animator and no frame run. The path "Face"
    // is looked up below root, and time 0.5 lies half way between the weights 0 and 1.
    clip->Apply(root, 0.5f);
    EXPECT_NEAR(renderer->GetBlendShapeWeight(0), 0.5f, 1e-6f);
    // The drawn mesh is the quad raised by half a unit.
    engine::Mesh* drawn = renderer->DrawnMesh();
    // The deformed result must be a separate mesh. The source keeps its vertices, which is what
    // lets the next check use them as the unraised baseline.
    ASSERT_NE(drawn, mesh);
    ExpectVecNear(drawn->vertices()[0], mesh->vertices()[0] + glm::vec3(0, 0.5f, 0), "vertex 0");
}

}  // namespace
}  // namespace vztest

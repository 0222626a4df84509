// SetAnimationTime: "_AnimationTime" from 10 s in real time while enabled,
// whatever the time scale; restarted by each enabling.
#include "vat/set_animation_time.h"

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shader.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

class SetAnimationTimeTest : public vztest::WorldTest {
  protected:
    Material* material = Material::Create(Shader::FromSource("void main(){}", "Time"), "shared");
    engine::Node* target = Node("Target");
    SetAnimationTime* setter = nullptr;

    // The holder is inactive while the component is added, so the target is in place before the
    // setter is first enabled. The three frames put real time 0.1 s ahead, which shows that the
    // value counts from enabling and not from the world's start.
    void SetUp() override {
        target->AddComponent<MeshRenderer>()->sharedMaterial = material;
        engine::Node* holder = Node("Holder");
        holder->SetActive(false);
        setter = holder->AddComponent<SetAnimationTime>();
        setter->targetSharedObject = target;
        Frames(3);  // real time moves on before enabling
        holder->SetActive(true);
    }
    float Value() const { return material->GetFloat("_AnimationTime"); }
};

TEST_F(SetAnimationTimeTest, RisesFromTenWithRealTimeAlsoAtTimeScaleZero) {
    Time::SetTimeScale(0.0f);
    Frame();
    EXPECT_NEAR(Value(), 10.0f + kDt, 1e-4);
    float last = Value();
    // With the frame above this makes 75 frames, 75 / 30 = 2.5 s, hence 10 + 2.5 = 12.5 below.
    for (int i = 0; i < 74; ++i) {  // 2.5 s in all
        Frame();
        EXPECT_GT(Value(), last);
        last = Value();
    }
    EXPECT_NEAR(Value(), 12.5f, 1e-3);
    EXPECT_FALSE(target->GetComponent<MeshRenderer>()->hasOwnMaterial())
        << "written on the shared material";
}

TEST_F(SetAnimationTimeTest, DisablingKeepsTheLastValueAndEnablingRestartsAtTen) {
    Frames(30);
    setter->SetEnabled(false);
    const float kept = Value();
    Frames(30);
    // Exact equality, because a disabled setter must not write at all.
    EXPECT_EQ(Value(), kept);
    setter->SetEnabled(true);
    Frame();
    // One frame after the second enabling; a count carried on from the first would be past 11.
    EXPECT_NEAR(Value(), 10.0f + kDt, 1e-4);
}

TEST_F(SetAnimationTimeTest, ADestroyedMaterialIsSkippedEveryFrameWithoutError) {
    Frame();
    world.Destroy(material);
    Frames(3);
    EXPECT_EQ(log().ErrorCount(), 0);
}

// SetUp has already enabled the setter, so it is switched off first to make the next enabling a
// real change that meets the new target. Two frames with one error show that the report is not
// repeated per frame.
TEST_F(SetAnimationTimeTest, ATargetWithoutARendererIsReportedWhenEnabled) {
    setter->SetEnabled(false);
    setter->targetSharedObject = Node("Bare");
    setter->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(log().ErrorCount(), 1);
    EXPECT_TRUE(log().Contains("MeshRenderer"));
}

}  // namespace

// The composite: its strength fans out through nested composites, its pass runs
// the components that are on by way of its own working images.
#include "effects/post_fx_composit.h"

#include "effects/fx_fixture.h"
#include "effects/post_fx_glitch.h"
#include "effects/post_fx_noise.h"
#include "effects/post_fx_optical_distort.h"
#include "effects/post_fx_stack.h"

namespace {

using namespace fxtest;
using Strings = std::vector<std::string>;

struct CompositProbe : PostFxComposit {
    using PostFxComposit::tempTexture1;
    using PostFxComposit::tempTexture2;
};
struct StackProbe : PostFxStack {
    using PostFxStack::tempTexture1;
    using PostFxStack::tempTexture2;
};

TEST_F(FxTest, CompositStrengthFansOutToEveryComponentNestedOrOff) {
    auto* outer = Node("Outer")->AddComponent<CompositProbe>();
    auto* glitch = Node("Glitch")->AddComponent<PostFxGlitch>();
    auto* noise = Node("Noise")->AddComponent<PostFxNoise>();
    auto* inner = Node("Inner")->AddComponent<CompositProbe>();
    auto* optical = Node("Optical")->AddComponent<PostFxOpticalDistort>();
    auto* plain = Node("Plain")->AddComponent<Fx>();
    noise->on = true;
    plain->on = true;
    outer->on = true;
    inner->fxComponents = {optical, {}, plain};
    outer->fxComponents = {glitch, noise, {}, inner};

    outer->SetIntensity(0.7f);

    EXPECT_EQ(outer->intensity(), 0.7f);
    for (Fx* fx : std::vector<Fx*>{glitch, noise, inner, optical, plain})
        EXPECT_EQ(fx->intensity(), 0.7f) << fx->node()->name;
    // Only the strength is passed on, never the switch.
    EXPECT_FALSE(glitch->on);
    EXPECT_TRUE(noise->on);
    EXPECT_FALSE(inner->on);
    EXPECT_FALSE(optical->on);

    // The composite reports its own stored value, not a component's.
    noise->SetIntensity(0.2f);
    EXPECT_EQ(outer->intensity(), 0.7f);
    EXPECT_EQ(log().ErrorCount(), 0);
}

struct CompositCase {
    const char* name;
    bool glitchOn, plainOn;
    Strings copies;
};

void PrintTo(const CompositCase& c, std::ostream* os) {
    *os << c.name;
}

class CompositPassTest : public FxTest, public ::testing::WithParamInterface<CompositCase> {};

// In a stack: S -> T1 -> [composite: T1 -> C1, each component on: C1 -> C2 -> C1;
// C1 -> T2] -> T1 -> D. With no component on there is no shortcut.
TEST_P(CompositPassTest, RunsComponentsThatAreOnThroughItsOwnWorkingImages) {
    const CompositCase& c = GetParam();
    auto* stack = Node("Camera")->AddComponent<StackProbe>();
    auto* comp = Node("Composit")->AddComponent<CompositProbe>();
    auto* glitch = Node("Glitch")->AddComponent<PostFxGlitch>();
    auto* plain = Node("Plain")->AddComponent<Fx>();
    glitch->material = MakeMaterial("glitch");
    glitch->on = c.glitchOn;
    plain->on = c.plainOn;
    comp->on = true;
    comp->fxComponents = {glitch, {}, plain};
    stack->fxStack = {comp};
    Frame();
    Name("T1", stack->tempTexture1.get());
    Name("T2", stack->tempTexture2.get());
    Name("C1", comp->tempTexture1.get());
    Name("C2", comp->tempTexture2.get());

    ASSERT_TRUE(ImagePass(stack)) << log().lines().back().text;
    EXPECT_EQ(Copies(), c.copies);
}

INSTANTIATE_TEST_SUITE_P(
    Components, CompositPassTest,
    ::testing::Values(
        CompositCase{"NoneOn", false, false, {"S>T1", "T1>C1", "C1>T2", "T2>T1", "T1>D"}},
        CompositCase{"OneOn",
                     true,
                     false,
                     {"S>T1", "T1>C1", "C1>C2 glitch#0", "C2>C1", "C1>T2", "T2>T1", "T1>D"}},
        CompositCase{"BothOnInOrder",
                     true,
                     true,
                     {"S>T1", "T1>C1", "C1>C2 glitch#0", "C2>C1", "C1>C2", "C2>C1", "C1>T2",
                      "T2>T1", "T1>D"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A composite that lists itself (here through a nested one) would recurse
// without end; the step ends with a logged engine error instead.
TEST_F(FxTest, CompositListingItselfEndsTheStepWithALoggedError) {
    auto* outer = Node("Outer")->AddComponent<CompositProbe>();
    auto* inner = Node("Inner")->AddComponent<CompositProbe>();
    outer->on = inner->on = true;
    outer->fxComponents = {inner};
    inner->fxComponents = {outer};
    auto* stack = Node("Camera")->AddComponent<StackProbe>();
    stack->fxStack = {outer};
    Frame();

    EXPECT_FALSE(world.Guard(outer, "SetIntensity", [&] { outer->SetIntensity(0.5f); }));
    EXPECT_FALSE(ImagePass(stack));
    EXPECT_EQ(log().ErrorCount(), 2);
    EXPECT_TRUE(log().Contains("PostFxComposit \"Outer\" lists itself among its components"))
        << log().lines().back().text;

    // Both composites are usable again once the loop is broken.
    inner->fxComponents.Clear();
    EXPECT_TRUE(ImagePass(stack)) << log().lines().back().text;
}

}  // namespace

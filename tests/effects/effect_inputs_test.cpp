// What each effect writes into its material, and the optical distortion's
// passes and targets.
#include "effects/fx_fixture.h"
#include "effects/post_effect.h"
#include "effects/post_fx_fbm_distort.h"
#include "effects/post_fx_glitch.h"
#include "effects/post_fx_noise.h"
#include "effects/post_fx_optical_distort.h"
#include "effects/post_fx_stack.h"

namespace {

using namespace fxtest;
using Floats = std::map<std::string, float>;

enum class Kind { FBMDistort, Glitch, Noise, OpticalDistort };

// One row of the table: the effect to make, the strength to set, and the values its material must
// then hold.
struct InputCase {
    const char* name;
    Kind kind;
    float intensity;
    Floats floats;  // in every copy through the material
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InputCase. Failure messages then show the case's name instead of the raw bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class EffectInputsTest : public FxTest, public ::testing::WithParamInterface<InputCase> {
  protected:
    // Gives the effect its material before any frame has run, so the material is already there
    // when the effect starts.
    Fx* Make(Kind kind, engine::Material* m) {
        engine::Node* n = Node("Effect");
        switch (kind) {
            case Kind::FBMDistort:
                return Assign(n->AddComponent<PostFxFBMDistort>(), m);
            case Kind::Glitch:
                return Assign(n->AddComponent<PostFxGlitch>(), m);
            case Kind::Noise:
                return Assign(n->AddComponent<PostFxNoise>(), m);
            case Kind::OpticalDistort:
                return Assign(n->AddComponent<PostFxOpticalDistort>(), m);
        }
        // Reached only by a value outside the enum, since each named kind returns above. A new
        // kind needs its own case, or the test would go on with a null effect.
        return nullptr;
    }
    // Keeps the concrete type and hands the effect back, so Make can set the material and return
    // in one statement.
    template <class T>
    static T* Assign(T* fx, engine::Material* m) {
        fx->material = m;
        return fx;
    }
};

// Strengths outside 0 to 1 are stored and reach the material unchanged.
TEST_P(EffectInputsTest, StrengthReachesTheMaterialUnchanged) {
    const InputCase& c = GetParam();
    // Two passes, because the optical distortion draws with passes 0 and 1.
    Fx* fx = Make(c.kind, MakeMaterial("m", 2));
    Frame();
    fx->SetIntensity(c.intensity);
    EXPECT_EQ(fx->intensity(), c.intensity);

    // Drops what the frame recorded, so the count below covers this one RenderFx call.
    device.ClearCommands();
    fx->RenderFx(source, destination);
    int materialCopies = 0;
    for (const RecordedCommand& cmd : device.Commands(RecordedCommand::Kind::Copy)) {
        // A negative pass marks a plain copy without a material, such as the optical distortion's
        // last one into prevTexture. It carries no effect values and is not counted.
        if (cmd.pass < 0) continue;
        ++materialCopies;
        for (const auto& [name, value] : c.floats) {
            ASSERT_TRUE(cmd.floats.count(name)) << name;
            EXPECT_EQ(cmd.floats.at(name), value) << name;
        }
    }
    // Also guards the loop: with no material copy recorded, none of the checks inside it would
    // have run.
    EXPECT_EQ(materialCopies, 2);
}

// The optical rows fix inputScale at 2 + 5 * strength: 1.5 gives 9.5, -1 gives -3 and 0.5 gives
// 4.5. These values are exact in a float, which is why the test can compare with EXPECT_EQ.
INSTANTIATE_TEST_SUITE_P(
    Strengths, EffectInputsTest,
    ::testing::Values(
        InputCase{"FBMDistortAbove", Kind::FBMDistort, 1.5f, {{"_Distortion", 1.5f}}},
        InputCase{"FBMDistortBelow", Kind::FBMDistort, -1.0f, {{"_Distortion", -1.0f}}},
        InputCase{"GlitchAbove", Kind::Glitch, 1.5f, {{"_Distortion", 1.5f}}},
        InputCase{"GlitchBelow", Kind::Glitch, -1.0f, {{"_Distortion", -1.0f}}},
        InputCase{"NoiseAbove", Kind::Noise, 1.5f, {{"_Noise", 1.5f}}},
        InputCase{"NoiseBelow", Kind::Noise, -1.0f, {{"_Noise", -1.0f}}},
        InputCase{
            "OpticalAbove", Kind::OpticalDistort, 1.5f, {{"amt", 1.5f}, {"inputScale", 9.5f}}},
        InputCase{
            "OpticalBelow", Kind::OpticalDistort, -1.0f, {{"amt", -1.0f}, {"inputScale", -3.0f}}},
        InputCase{
            "OpticalHalf", Kind::OpticalDistort, 0.5f, {{"amt", 0.5f}, {"inputScale", 4.5f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pass 0 into the mask, pass 1 into the destination with the mask still bound,
// then a plain copy of the input (not the output) into prevTexture.
TEST_F(FxTest, OpticalDistortMasksThenDrawsThenKeepsItsInput) {
    auto* optical = Node("Optical")->AddComponent<PostFxOpticalDistort>();
    optical->material = MakeMaterial("optical", 2);
    optical->SetIntensity(0.5f);
    // The two textures are read only after this frame, in which the effect has started.
    Frame();
    Name("prev", optical->prevTexture.get());
    Name("mask", optical->maskTexture.get());

    device.ClearCommands();
    optical->RenderFx(source, destination);
    // Each entry reads source > target, then material#pass. An entry without a material is a plain
    // copy.
    EXPECT_EQ(Copies(), (std::vector<std::string>{"S>mask optical#0", "S>D optical#1", "S>prev"}));
    for (const RecordedCommand& cmd : device.Commands(RecordedCommand::Kind::Copy)) {
        if (cmd.pass < 0) continue;
        // Both passes read the input itself, so pass 1 does not draw from the mask as its main
        // picture. prevTexture is bound in both and is overwritten only after them.
        EXPECT_EQ(NameOf(cmd.textures.at("_MainTex")), "S");
        EXPECT_EQ(NameOf(cmd.textures.at("_PrevTex")), "prev");
        EXPECT_EQ(NameOf(cmd.textures.at("_MaskTex")), "mask");
    }
}

// The noise's own camera image pass ignores `on`; a stack that lists the same
// effect skips it while it is off.
TEST_F(FxTest, NoiseOwnImagePassIgnoresOn) {
    auto* noise = Node("Camera")->AddComponent<PostFxNoise>();
    noise->material = MakeMaterial("noise");
    noise->SetIntensity(0.6f);
    auto* stack = Node("Camera")->AddComponent<PostFxStack>();
    stack->fxStack = {noise};
    Frame();

    ASSERT_TRUE(noise->wantsImagePass());
    ASSERT_TRUE(ImagePass(noise));
    // The noise is drawn although nothing here has set `on`.
    EXPECT_EQ(Copies(), (std::vector<std::string>{"S>D noise#0"}));
    EXPECT_EQ(device.Commands(RecordedCommand::Kind::Copy).at(0).floats.at("_Noise"), 0.6f);

    ASSERT_TRUE(ImagePass(stack));
    // With its only effect skipped the stack still has to copy the picture on, or nothing would be
    // written to the destination.
    EXPECT_EQ(Copies(), (std::vector<std::string>{"S>D"}));
}

TEST_F(FxTest, PostEffectCopiesThroughEveryPass) {
    auto* post = Node("Camera")->AddComponent<PostEffect>();
    ASSERT_TRUE(post->wantsImagePass());
    // Its material is private and authored: set it the way a scene file does.
    struct Setter : engine::FieldVisitor {
        engine::Material* m;
        // Describe calls this with each field's name and address. The name check has to come
        // before the cast, because the void pointer says nothing of the type and only _material is
        // known to be a material reference.
        void OnField(std::string_view name, const engine::FieldType&, void* member) override {
            if (name == "_material") *static_cast<engine::Ref<engine::Material>*>(member) = m;
        }
    } setter;
    setter.m = MakeMaterial("post", 2);

    // Run before the setter, so _material is still empty: the pass fails and the log names the
    // behaviour, its node and the field.
    EXPECT_FALSE(ImagePass(post));
    EXPECT_TRUE(log().Contains("PostEffect on 'Camera': its _material is not set"));

    post->Describe(setter);
    ASSERT_TRUE(ImagePass(post));
    // Both passes read S and write D, in order: the second does not take the first one's result as
    // its source.
    EXPECT_EQ(Copies(), (std::vector<std::string>{"S>D post#0", "S>D post#1"}));
}

}  // namespace

// The stack pass: which copies it makes, in which order, for the lists authors
// build, and how it ends when an effect cannot draw.
#include "effects/post_fx_stack.h"

#include "effects/fx_fixture.h"
#include "effects/post_fx_glitch.h"
#include "effects/post_fx_noise.h"

namespace {

using namespace fxtest;
using Strings = std::vector<std::string>;

struct StackProbe : PostFxStack {
    using PostFxStack::tempTexture1;
    using PostFxStack::tempTexture2;
};

enum class Kind { Plain, Glitch, Noise, Empty, Again };

struct Slot {
    Kind kind;
    bool on = false;
    bool disabled = false;   // the behaviour's own enabled flag off
    bool destroyed = false;  // destroyed before the pass
    int again = -1;          // Kind::Again: the entry at this index, listed a second time
};

struct StackCase {
    const char* name;
    std::vector<Slot> slots;
    Strings copies;
    bool destroyedUnseen = false;  // destroyed before any pass saw the list
};

// One effect on: source -> T1 -> effect -> T2 -> T1 -> destination.
Strings Through(std::initializer_list<const char*> effects) {
    Strings out{"S>T1"};
    for (const char* e : effects) {
        out.push_back(std::string("T1>T2") + (*e ? std::string(" ") + e : ""));
        out.push_back("T2>T1");
    }
    out.push_back("T1>D");
    return out;
}

void PrintTo(const StackCase& c, std::ostream* os) {
    *os << c.name;
}

class PostFxStackTest : public FxTest, public ::testing::WithParamInterface<StackCase> {
  protected:
    StackProbe* stack = nullptr;

    void SetUp() override {
        FxTest::SetUp();
        stack = Node("Camera")->AddComponent<StackProbe>();
    }

    // Builds the list of `slots`; material effects draw through "fx<index>".
    std::vector<engine::Object*> Build(const std::vector<Slot>& slots) {
        std::vector<engine::Object*> toDestroy;
        for (size_t i = 0; i < slots.size(); ++i) {
            const Slot& s = slots[i];
            Fx* fx = nullptr;
            engine::Node* n = Node("fx" + std::to_string(i));
            const std::string material = "fx" + std::to_string(i) + "#0";
            switch (s.kind) {
                case Kind::Empty:
                    stack->fxStack.Add({});
                    continue;
                case Kind::Again:
                    stack->fxStack.Add(stack->fxStack[s.again]);
                    continue;
                case Kind::Plain:
                    fx = n->AddComponent<Fx>();
                    break;
                case Kind::Glitch: {
                    auto* g = n->AddComponent<PostFxGlitch>();
                    g->material = MakeMaterial("fx" + std::to_string(i));
                    fx = g;
                    break;
                }
                case Kind::Noise: {
                    auto* g = n->AddComponent<PostFxNoise>();
                    g->material = MakeMaterial("fx" + std::to_string(i));
                    fx = g;
                    break;
                }
            }
            fx->on = s.on;
            if (s.disabled) fx->SetEnabled(false);
            if (s.destroyed) toDestroy.push_back(fx);
            stack->fxStack.Add(fx);
        }
        return toDestroy;
    }
};

TEST_P(PostFxStackTest, CopiesInOrder) {
    const StackCase& c = GetParam();
    auto toDestroy = Build(c.slots);
    Frame();  // Start: the working images
    Name("T1", stack->tempTexture1.get());
    Name("T2", stack->tempTexture2.get());
    if (!toDestroy.empty() && !c.destroyedUnseen) {
        // The effects were in use: the stack has seen their switches.
        ASSERT_TRUE(ImagePass(stack));
    }
    for (engine::Object* o : toDestroy) world.Destroy(o);

    ASSERT_TRUE(ImagePass(stack)) << log().lines().back().text;
    EXPECT_EQ(Copies(), c.copies);
    EXPECT_EQ(device.Count(RecordedCommand::Kind::CreateTarget), 0)
        << "no render target is made per frame";
    EXPECT_EQ(log().ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PostFxStackTest,
    ::testing::Values(
        StackCase{"Empty", {}, {"S>D"}},
        StackCase{"AllOff", {{Kind::Glitch}, {Kind::Plain}, {Kind::Noise}}, {"S>D"}},
        StackCase{"OneOn", {{Kind::Glitch, true}}, Through({"fx0#0"})},
        StackCase{"PlainFxPassesThrough", {{Kind::Plain, true}}, Through({""})},
        StackCase{"ListedTwiceAppliedTwice",
                  {{Kind::Glitch, true}, {Kind::Again, false, false, false, 0}},
                  Through({"fx0#0", "fx0#0"})},
        StackCase{"OnesThatAreOnInListOrder",
                  {{Kind::Noise, true}, {Kind::Glitch}, {Kind::Plain, true}, {Kind::Glitch, true}},
                  Through({"fx0#0", "", "fx3#0"})},
        StackCase{"OnAloneDecidesNotTheEnabledFlag",
                  {{Kind::Glitch, true, true}, {Kind::Noise, false}},
                  Through({"fx0#0"})},
        StackCase{"EmptyEntrySkipped",
                  {{Kind::Empty}, {Kind::Glitch, true}, {Kind::Empty}},
                  Through({"fx1#0"})},
        // The first effect on has been destroyed: one plain copy, nothing applied,
        // although a later effect is on.
        StackCase{"FirstOnDestroyedIsAPlainCopy",
                  {{Kind::Glitch, true, false, true}, {Kind::Noise, true}},
                  {"S>D"}},
        StackCase{"OnlyEffectOnDestroyed", {{Kind::Glitch, true, false, true}}, {"S>D"}},
        // A destroyed effect that was off is passed over in the search.
        StackCase{"DestroyedOffEntryPassedOver",
                  {{Kind::Glitch, false, false, true}, {Kind::Noise, true}},
                  Through({"fx1#0"})},
        StackCase{"DestroyedFurtherDownSkipped",
                  {{Kind::Glitch, true}, {Kind::Noise, true, false, true}, {Kind::Plain, true}},
                  Through({"fx0#0", ""})},
        // Destroyed before any pass saw it: its switch cannot be read, and the
        // search stops at it as at a destroyed first effect, on or off.
        StackCase{"FirstDestroyedUnseenIsAPlainCopy",
                  {{Kind::Glitch, true, false, true}, {Kind::Noise, true}},
                  {"S>D"},
                  true},
        StackCase{"FirstDestroyedUnseenWhileOffIsAPlainCopy",
                  {{Kind::Glitch, false, false, true}, {Kind::Noise, true}},
                  {"S>D"},
                  true},
        StackCase{"DestroyedUnseenAfterTheFirstOnSkipped",
                  {{Kind::Glitch, true}, {Kind::Noise, true, false, true}, {Kind::Plain, true}},
                  Through({"fx0#0", ""}),
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// An effect that empties the stack's list while it draws: the pass reads the
// list's count at every index and must not run past the new end.
struct ListEmptier : Fx {
    PostFxStack* stack = nullptr;
    void RenderFx(engine::Texture* s, engine::RenderTexture* d) override {
        stack->fxStack.Clear();
        Fx::RenderFx(s, d);
    }
};

TEST_F(FxTest, StackReadsTheListCountAtEveryIndex) {
    auto* stack = Node("Camera")->AddComponent<StackProbe>();
    auto* emptier = Node("emptier")->AddComponent<ListEmptier>();
    emptier->stack = stack;
    emptier->on = true;
    auto* after = Node("after")->AddComponent<Fx>();
    after->on = true;
    stack->fxStack = {emptier, after, after};
    Frame();
    Name("T1", stack->tempTexture1.get());
    Name("T2", stack->tempTexture2.get());

    ASSERT_TRUE(ImagePass(stack));
    EXPECT_EQ(Copies(), Through({""}));
}

// An effect without a material ends the camera image pass with the engine's
// missing-reference error, naming the effect; once it has one, the next pass
// draws normally.
TEST_F(FxTest, EffectWithoutMaterialEndsThePassWithALoggedError) {
    auto* stack = Node("Camera")->AddComponent<StackProbe>();
    auto* glitch = Node("Glitch")->AddComponent<PostFxGlitch>();
    glitch->on = true;
    stack->fxStack = {glitch};
    Frame();
    Name("T1", stack->tempTexture1.get());
    Name("T2", stack->tempTexture2.get());

    EXPECT_FALSE(ImagePass(stack));
    ASSERT_EQ(log().ErrorCount(), 1);
    EXPECT_TRUE(log().Contains(
        "PostFxStack on 'Camera', OnRenderImage: PostFxGlitch on 'Glitch': its material is "
        "not set"))
        << log().lines().back().text;

    glitch->material = MakeMaterial("glitch");
    world.Destroy(glitch->material.get());
    EXPECT_FALSE(ImagePass(stack));
    EXPECT_TRUE(log().Contains("PostFxGlitch on 'Glitch': its material has been destroyed"));

    glitch->material = MakeMaterial("glitch");
    ASSERT_TRUE(ImagePass(stack));
    EXPECT_EQ(Copies(), Through({"glitch#0"}));
}

}  // namespace

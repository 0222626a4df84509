// The working images, the mask and the previous input: made once before the
// owner's first frame at the screen's size of that moment, 16-bit depth, and
// never made again nor resized.
#include <functional>

#include "effects/fx_fixture.h"
#include "effects/post_fx_composit.h"
#include "effects/post_fx_optical_distort.h"
#include "effects/post_fx_stack.h"

namespace {

using namespace fxtest;

// Follows the render targets of three kinds of component through their life by counting the target
// commands on the recording device. Each Owner supplies functions that add the component, return
// its two targets and run a pass, so one test body serves all three. The command list is cleared
// before each phase, which keeps creation, the first frame and the later frames with their passes
// apart. The probe types make the working images readable from the test.
struct StackProbe : PostFxStack {
    using PostFxStack::tempTexture1;
    using PostFxStack::tempTexture2;
};
struct CompositProbe : PostFxComposit {
    using PostFxComposit::tempTexture1;
    using PostFxComposit::tempTexture2;
};

// The pair from `targets` must follow the order of creation, since the test matches it by position
// against the recorded commands.
struct Owner {
    const char* name;
    // Adds the owner to `n`; returns its two targets (in the order made) and a pass.
    std::function<engine::Behaviour*(engine::Node* n)> add;
    std::function<std::pair<engine::RenderTexture*, engine::RenderTexture*>(engine::Behaviour*)>
        targets;
    std::function<void(engine::Behaviour*, engine::Texture*, engine::RenderTexture*)> pass;
};

void PrintTo(const Owner& o, std::ostream* os) {
    *os << o.name;
}

class RenderTargetsTest : public FxTest, public ::testing::WithParamInterface<Owner> {};

TEST_P(RenderTargetsTest, MadeOnceAtStartAndNeverResized) {
    const Owner& o = GetParam();
    // Drops what the fixture recorded while setting up, such as the making of its own destination,
    // so that the count covers only `add`.
    device.ClearCommands();
    engine::Behaviour* b = o.add(Node("Owner"));
    EXPECT_EQ(device.Count(RecordedCommand::Kind::CreateTarget), 0)
        << "made before the first frame, not on creation";

    device.ClearCommands();
    Frame();
    auto [first, second] = o.targets(b);
    // Checked before the targets are dereferenced below.
    ASSERT_TRUE(first && second);
    const auto made = device.Commands(RecordedCommand::Kind::CreateTarget);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].destination, first->deviceTarget());
    EXPECT_EQ(made[1].destination, second->deviceTarget());
    for (const RecordedCommand& c : made) {
        EXPECT_EQ(c.width, W);
        EXPECT_EQ(c.height, H);
        EXPECT_EQ(c.depthBits, 16);
    }

    // The screen goes from 32 x 24 to 64 x 72. Both sides change, so a target that followed the
    // screen would differ in width and in height.
    engine::Screen::SetSize(2 * W, 3 * H);
    device.ClearCommands();
    for (int i = 0; i < 3; ++i) {
        Frame();
        // The pass runs under the guard, so an error in it fails the test with the logged text.
        ASSERT_TRUE(world.Guard(b, "pass", [&] { o.pass(b, source, destination); }))
            << log().lines().back().text;
    }
    EXPECT_EQ(device.Count(RecordedCommand::Kind::CreateTarget), 0);
    EXPECT_EQ(device.Count(RecordedCommand::Kind::DestroyTarget), 0);
    // The same pointer alone would not rule out a resize in place, hence the size checks that
    // follow.
    EXPECT_EQ(o.targets(b).first, first);
    EXPECT_EQ(first->width(), W);
    EXPECT_EQ(second->height(), H);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, RenderTargetsTest,
    ::testing::Values(
        Owner{"Stack",
              [](engine::Node* n) -> engine::Behaviour* {
                  auto* s = n->AddComponent<StackProbe>();
                  auto* fx = n->AddComponent<Fx>();
                  // With no effect on, the stack copies source to destination directly and the
                  // pass would never touch the working images.
                  fx->on = true;
                  s->fxStack = {fx};
                  return s;
              },
              [](engine::Behaviour* b) {
                  auto* s = static_cast<StackProbe*>(b);
                  return std::pair{s->tempTexture1.get(), s->tempTexture2.get()};
              },
              [](engine::Behaviour* b, engine::Texture* s, engine::RenderTexture* d) {
                  b->OnRenderImage(s, d);
              }},
        Owner{
            "Composit",
            [](engine::Node* n) -> engine::Behaviour* { return n->AddComponent<CompositProbe>(); },
            [](engine::Behaviour* b) {
                auto* c = static_cast<CompositProbe*>(b);
                return std::pair{c->tempTexture1.get(), c->tempTexture2.get()};
            },
            [](engine::Behaviour* b, engine::Texture* s, engine::RenderTexture* d) {
                // The composite is itself an Fx, so its pass is RenderFx. Its list is empty here,
                // yet the pass still goes through its working images, as it has no shortcut.
                static_cast<Fx*>(b)->RenderFx(s, d);
            }},
        Owner{"OpticalDistort",
              [](engine::Node* n) -> engine::Behaviour* {
                  auto* o = n->AddComponent<PostFxOpticalDistort>();
                  // Two passes, as many as the built-in optical distortion shader has. Constant
                  // colours are enough, because the test looks at targets and not at pixels.
                  o->material = engine::Material::Create(
                      engine::Shader::FromSource(
                          "#pass A\n#fragment\nvoid main() { fragColor = vec4(0.0); }\n"
                          "#pass B\n#fragment\nvoid main() { fragColor = vec4(1.0); }\n",
                          "optical.glsl"),
                      "optical");
                  return o;
              },
              [](engine::Behaviour* b) {
                  auto* o = static_cast<PostFxOpticalDistort*>(b);
                  // The previous input is made before the mask, so it comes first.
                  return std::pair{o->prevTexture.get(), o->maskTexture.get()};
              },
              [](engine::Behaviour* b, engine::Texture* s, engine::RenderTexture* d) {
                  static_cast<Fx*>(b)->RenderFx(s, d);
              }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

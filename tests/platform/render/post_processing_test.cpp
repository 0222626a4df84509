/*
 * Drives the PostProcessing component against a recording device, so bloom is judged by the copies
 * it issues, not by how the picture looks. The tests share one fixture that puts the component on
 * a new node. They treat the settings as a value that is copied out and written back, collect the
 * field paths the component describes, and call Render directly with a source and a destination.
 * The command log is cleared once the textures exist, so what is read back comes from Render
 * alone.
 */
#include "platform/render/post_processing.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/render_texture.h"
#include "support/recording_fixture.h"

using namespace engine;
using Kind = render::RecordedCommand::Kind;

namespace {

class PostProcessingTest : public vztest::RecordingRenderTest {
  protected:
    // The base fixture is constructed before this initializer runs, so `world` is ready to make
    // the node.
    PostProcessing* post = world.CreateNode("Camera")->AddComponent<PostProcessing>();
};

TEST_F(PostProcessingTest, SettingsAreARecordReadAndWrittenWhole) {
    BloomModel& bloom = post->profile.bloom;
    const BloomSettings authored = bloom.settings;
    BloomSettings s = bloom.settings;
    s.intensity = 2.0f;
    EXPECT_EQ(bloom.settings.intensity, authored.intensity) << "a copy until written back";
    bloom.settings = s;
    EXPECT_EQ(bloom.settings.intensity, 2.0f);
    EXPECT_EQ(bloom.settings.threshold, authored.threshold);
    EXPECT_EQ(bloom.settings.softKnee, authored.softKnee);
    EXPECT_EQ(bloom.settings.radius, authored.radius);
    EXPECT_FALSE(bloom.enabled) << "writing the settings leaves the switch";
}

// Collects described fields by path, as scene files and cloning see them.
struct Paths : FieldVisitor {
    std::vector<std::string> names;
    std::string prefix;
    void OnField(std::string_view name, const FieldType& type, void* member) override {
        const std::string path = prefix + std::string(name);
        if (type.kind == FieldKind::Struct) {
            // A struct adds no name of its own; it extends the prefix for its members and then
            // restores it, so a sibling starts from the parent's path again. "profile." becomes
            // "profile.bloom." and the leaf is stored as "profile.bloom.enabled".
            const std::string saved = prefix;
            prefix = path + ".";
            type.describe(member, *this);
            prefix = saved;
        } else {
            names.push_back(path);
        }
    }
};

TEST_F(PostProcessingTest, ProfileIsDescribedForSceneFiles) {
    Paths p;
    post->Describe(p);
    EXPECT_EQ(p.names, (std::vector<std::string>{
                           "profile.bloom.enabled", "profile.bloom.settings.intensity",
                           "profile.bloom.settings.threshold", "profile.bloom.settings.softKnee",
                           "profile.bloom.settings.radius"}));
}

TEST_F(PostProcessingTest, BloomPyramidDownThenUpThenComposite) {
    RenderTexture* source = RenderTexture::Create(720, 1280, 0, "source");
    RenderTexture* out = RenderTexture::Create(720, 1280, 0, "out");
    post->profile.bloom.enabled = true;
    BloomSettings s = post->profile.bloom.settings;
    s.intensity = 2.0f;
    s.threshold = 0.6f;
    s.softKnee = 0.5f;
    s.radius = 4.0f;
    post->profile.bloom.settings = s;
    device.ClearCommands();

    post->Render(source, out);
    // Half height 640: log2(640) + 4 - 8 = 5.32, so five levels.
    EXPECT_EQ(post->bloomIterations(), 5);
    std::vector<std::string> order;
    for (const auto& c : device.Commands(Kind::Copy)) order.push_back(c.material);
    // Five levels take one prefilter and four downsamples on the way down, four upsamples on the
    // way up, then the final filter and the composite: 1 + 4 + 4 + 1 + 1 = 11 copies.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "Bloom prefilter", "Bloom downsample", "Bloom downsample",
                         "Bloom downsample", "Bloom downsample", "Bloom upsample", "Bloom upsample",
                         "Bloom upsample", "Bloom upsample", "Bloom final", "Bloom composite"}));
    const auto copies = device.Commands(Kind::Copy);
    EXPECT_EQ(copies.front().source, source->deviceTexture());
    EXPECT_EQ(device.TextureSize(device.TargetTexture(copies.front().destination)),
              glm::ivec2(360, 640));
    EXPECT_EQ(copies.front().floats.at("_Threshold"), 0.6f);
    const glm::vec4 curve = copies.front().vectors.at("_Curve");
    // Both values fit a knee of threshold times softKnee, 0.6 * 0.5 = 0.3: x is 0.6 - 0.3 and y is
    // 2 * 0.3.
    EXPECT_NEAR(curve.x, 0.3f, 1e-4);  // threshold - knee
    EXPECT_NEAR(curve.y, 0.6f, 1e-4);  // 2 knee
    EXPECT_EQ(copies.back().source, source->deviceTexture());
    EXPECT_EQ(copies.back().destination, out->deviceTarget());
    EXPECT_EQ(copies.back().floats.at("_Intensity"), 2.0f);
    // The last tent filter reads the top of the pyramid and stays at half
    // resolution; the composite reads what it wrote.
    const auto& last = copies[copies.size() - 2];
    // Index 8 is the last "Bloom upsample" and `last` is index 9, "Bloom final". The fixed index
    // holds only while there are five levels.
    EXPECT_EQ(last.source, device.TargetTexture(copies[8].destination));
    EXPECT_EQ(device.TextureSize(device.TargetTexture(last.destination)), glm::ivec2(360, 640));
    EXPECT_EQ(copies.back().textures.at("_BloomTex"), device.TargetTexture(last.destination));

    // This count already includes the targets of the first Render, so a second one at the same
    // size must add none.
    const int targets = device.Count(Kind::CreateTarget);
    post->Render(source, out);
    EXPECT_EQ(device.Count(Kind::CreateTarget), targets) << "targets made once";
}

TEST_F(PostProcessingTest, OffIsAPlainCopy) {
    RenderTexture* source = RenderTexture::Create(16, 16, 0);
    RenderTexture* out = RenderTexture::Create(16, 16, 0);
    // Creating a render texture records a CreateTarget, so without this the two above would break
    // the count of zero below.
    device.ClearCommands();
    post->Render(source, out);
    const auto copies = device.Commands(Kind::Copy);
    ASSERT_EQ(copies.size(), 1u);
    // Pass -1 marks a copy made without a material.
    EXPECT_EQ(copies[0].pass, -1);
    EXPECT_EQ(device.Count(Kind::CreateTarget), 0);
}

}  // namespace

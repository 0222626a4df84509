// The glitch and bloom managers: stored values, and writes that reach the
// effect only while it exists.
#include "effects/post_fx_noise.h"
#include "effects/post_processing_bloom_manager.h"
#include "effects/post_processing_glitch_manager.h"
#include "platform/render/post_processing.h"
#include "support/world_fixture.h"

namespace {

// Each test puts a manager on the same node as an effect, writes through the manager, and compares
// the value the manager stores with the field of the effect. The glitch manager is paired with
// PostFxNoise, the bloom manager with the bloom model in the PostProcessing profile. The order in
// which components are added is part of what is tested: an effect added after its manager is
// expected to stay untouched. The parameterised suite repeats the same writes for setups in which
// no effect can be reached.
class ManagersTest : public vztest::WorldTest {};

TEST_F(ManagersTest, GlitchManagerDrivesTheNoiseOnItsNode) {
    engine::Node* n = Node("Camera");
    auto* noise = n->AddComponent<PostFxNoise>();
    // These values differ from the manager's starting 0 and false, so a write made on creation
    // would show in the checks below.
    noise->on = true;
    noise->SetIntensity(0.3f);
    // Disabled up front, so that the later check can tell whether switching the effect on also
    // enables the behaviour.
    noise->SetEnabled(false);
    auto* glitch = n->AddComponent<PostProcessingGlitchManager>();

    // Creation reads nothing back and writes nothing.
    EXPECT_EQ(glitch->intensity(), 0.0f);
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_TRUE(noise->on);
    EXPECT_EQ(noise->intensity(), 0.3f);

    glitch->SetEffectEnabled(false);
    glitch->SetIntensity(0.8f);
    EXPECT_EQ(noise->intensity(), 0.8f) << "the strength is set while the effect is off";
    EXPECT_FALSE(noise->on);

    glitch->SetEffectEnabled(true);
    glitch->SetIntensity(1.5f);
    EXPECT_TRUE(noise->on);
    EXPECT_EQ(noise->intensity(), 1.5f) << "no clamping";
    EXPECT_FALSE(noise->enabled()) << "only `on` is switched, never the behaviour";
    EXPECT_TRUE(glitch->effectEnabled());
    EXPECT_EQ(glitch->intensity(), 1.5f);

    // A value the effect got some other way does not show through the manager.
    noise->SetIntensity(0.1f);
    EXPECT_EQ(glitch->intensity(), 1.5f);
}

// When the effects exist relative to the managers. Only DestroyedLater has them on the node while
// the managers are being added.
enum class Without { None, AddedLater, DestroyedLater };

struct MissingCase {
    const char* name;
    Without setup;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MissingCase.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class ManagerWithoutEffectTest : public vztest::WorldTest,
                                 public ::testing::WithParamInterface<MissingCase> {};

// Without the effect (none on creation, one added later, or one destroyed since)
// every write only updates the stored value, with no error.
TEST_P(ManagerWithoutEffectTest, WritesOnlyUpdateTheStoredValues) {
    const Without setup = GetParam().setup;
    engine::Node* n = Node("Camera");
    // Both pointers stay null for None, which skips the effect checks further down.
    PostFxNoise* noise = nullptr;
    engine::PostProcessing* post = nullptr;
    if (setup == Without::DestroyedLater) {
        noise = n->AddComponent<PostFxNoise>();
        post = n->AddComponent<engine::PostProcessing>();
    }
    auto* glitch = n->AddComponent<PostProcessingGlitchManager>();
    auto* bloom = n->AddComponent<PostProcessingBloomManager>();
    if (setup == Without::AddedLater) {
        noise = n->AddComponent<PostFxNoise>();
        post = n->AddComponent<engine::PostProcessing>();
    }
    if (setup == Without::DestroyedLater) {
        // Refs test false at once; the memory stays until the end of the frame.
        world.Destroy(noise);
        world.Destroy(post);
    }
    // Taken after the managers were added, because the bloom manager turns bloom off on creation
    // when it finds the component. For DestroyedLater the baseline is therefore already false.
    const bool authoredBloomOn = post ? post->profile.bloom.enabled : false;

    glitch->SetEffectEnabled(true);
    glitch->SetIntensity(0.7f);
    bloom->SetEffectEnabled(true);
    bloom->SetIntensity(2.0f);

    EXPECT_TRUE(glitch->effectEnabled());
    EXPECT_EQ(glitch->intensity(), 0.7f);
    EXPECT_TRUE(bloom->effectEnabled());
    EXPECT_EQ(bloom->intensity(), 2.0f);
    // These raw pointers must be read before Frame() below, since the end of the frame frees
    // destroyed components.
    if (noise) {
        EXPECT_FALSE(noise->on);
        EXPECT_EQ(noise->intensity(), 0.0f);
    }
    if (post) {
        EXPECT_EQ(post->profile.bloom.enabled, authoredBloomOn);
        EXPECT_EQ(post->profile.bloom.settings.intensity, engine::BloomSettings{}.intensity);
    }
    EXPECT_EQ(log().ErrorCount(), 0);
    Frame();
    EXPECT_EQ(log().ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Setups, ManagerWithoutEffectTest,
                         ::testing::Values(MissingCase{"None", Without::None},
                                           MissingCase{"AddedLater", Without::AddedLater},
                                           MissingCase{"DestroyedLater", Without::DestroyedLater}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagersTest, BloomManagerSwitchesBloomOffOnCreationAndWritesOnlyTheIntensity) {
    engine::Node* n = Node("Camera");
    auto* post = n->AddComponent<engine::PostProcessing>();
    engine::BloomModel& model = post->profile.bloom;
    model.enabled = true;
    // Four different numbers, in the order intensity, threshold, softKnee, radius, so a write to
    // the wrong field cannot go unnoticed.
    model.settings = {0.9f, 0.6f, 0.25f, 5.0f};
    auto* bloom = n->AddComponent<PostProcessingBloomManager>();

    EXPECT_FALSE(model.enabled) << "bloom is off from creation";
    EXPECT_FALSE(bloom->effectEnabled());
    EXPECT_EQ(bloom->intensity(), 0.0f);
    EXPECT_EQ(model.settings.intensity, 0.9f)
        << "the authored intensity stays until the first write";

    bloom->SetIntensity(2.0f);
    EXPECT_EQ(model.settings.intensity, 2.0f);
    EXPECT_EQ(model.settings.threshold, 0.6f);
    EXPECT_EQ(model.settings.softKnee, 0.25f);
    EXPECT_EQ(model.settings.radius, 5.0f);
    EXPECT_FALSE(model.enabled) << "the intensity write leaves the switch alone";

    bloom->SetEffectEnabled(true);
    EXPECT_TRUE(model.enabled);
    // Zero strength does not count as off: the switch keeps its state.
    bloom->SetIntensity(0.0f);
    EXPECT_TRUE(model.enabled);
    EXPECT_EQ(model.settings.intensity, 0.0f);
    EXPECT_EQ(bloom->intensity(), 0.0f);
    EXPECT_TRUE(bloom->effectEnabled());
}

}  // namespace

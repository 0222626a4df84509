// Every class of the system is there: the behaviours under the names scene
// files use and the timeline clip under the name timeline files use, each in
// the class table as its kind and made by its name, and the plain types that
// no file names (abstract bases, helpers, records), which this program only
// has to compile against.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "facade/bubble/bubble_explosion_data.h"
#include "misc/matrix4x4_to_transform.h"
#include "motion/i_enumerable_extension.h"
#include "motion/list_extensions.h"
#include "platform/core/behaviour.h"
#include "platform/core/type_registry.h"
#include "platform/timeline/timeline_clip_asset.h"
#include "slope/scenes/a_slope_scene_controller.h"
#include "slope/singleton.h"
#include "slope/slope_shared_config.h"
#include "support/world_fixture.h"
#include "vat/playable_behaviour_vat_player.h"

namespace vztest {
namespace {

// Behaviour classes, spelt as scene files spell them.
const std::vector<std::string> BEHAVIOURS = {
    // the slope
    "SlopeController", "SlopeImageAnchorV", "SlopeImageAnchor", "SlopeDisplayReference",
    "SlopeSharedConfig",
    // its scenes
    "SlopeA_1_1SceneController", "SlopeA_3_1SceneController", "SlopeA_4_1SceneController",
    "SlopeA_5_1SceneController", "SlopeA_7_1SceneController", "SlopeBSceneController",
    "SlopeB_1_1SceneController", "SlopeB_2_1SceneController", "SlopeB_3_1SceneController",
    "SlopeB_5_1SceneController", "SlopeB_7_1SceneController", "SlopeCSceneController",
    "SlopeC_1_1SceneController",
    // screen effects
    "Fx", "PostFxStack", "PostEffect", "PostFxComposit", "PostFxFBMDistort", "PostFxGlitch",
    "PostFxNoise", "PostFxOpticalDistort", "PostProcessingGlitchManager",
    "PostProcessingBloomManager",
    // the motion containers
    "Vived2020ORImageTargetManager", "VideoPlayerLoop", "Vived2020ORAnimationBManager",
    // the facade
    "FacadeImageTargetManager", "TimelineAnimationPlayer", "TestFacadeSeq",
    "Dudera2020Bubble.BubbleExplosionManager", "Dudera2020Bubble.GamenBubbleExplosionManager",
    // vertex animation
    "VATLoader", "SetAnimationTime",
    // the AR camera
    "TovenikARCameraSetup", "ExtendTrackingManager", "GrabARCamTexture", "AlignCameraTransform",
    // the overlay
    "UIcontrollerScript",
    // helpers and test tools
    "FollowOtherTransform", "LocalTrancformChanger", "TransformParticleShape", "Circle", "Target",
    "LightTick", "UnactiveAfterPlaying", "AutoPlay", "FpsCounterScript", "TestAnimation",
    "TestAnimationPlayer", "ParticleTest"};

const std::vector<std::string> TIMELINE_CLIPS = {"PlayableAssetVATPlayer"};

// The types no file names: naming them here is the check.
[[maybe_unused]] constexpr size_t PLAIN_TYPES[] = {sizeof(ASlopeSceneController*),
                                                   sizeof(Singleton<SlopeSharedConfig>*),
                                                   sizeof(Matrix4x4ToTransform),
                                                   sizeof(IEnumerableExtension),
                                                   sizeof(ListExtensions),
                                                   sizeof(Dudera2020Bubble::BubbleExplosionData),
                                                   sizeof(PlayableBehaviourVATPlayer*)};

class SystemClasses : public WorldTest {};

// Made by name as the files make them: a behaviour as a scene's component, a
// clip as a timeline's custom clip.
TEST_F(SystemClasses, EveryClassIsMadeByItsNameAsItsKind) {
    const engine::TypeRegistry& types = engine::TypeRegistry::Get();
    std::vector<std::string> missing;
    const auto check = [&](const std::string& name, engine::ClassKind kind) {
        const engine::ClassInfo* c = types.Find(name);
        if (!c) return missing.push_back(name);
        ASSERT_EQ(c->kind, kind) << name;
        if (kind == engine::ClassKind::Behaviour) {
            engine::Behaviour* made =
                world.AddComponentByName(world.CreateTemplateNode(name), name);
            ASSERT_NE(made, nullptr) << name;
            EXPECT_EQ(made->ClassName(), name);
        } else {
            EXPECT_EQ(types.FindClip(name)->make()->ClassName(), name);
        }
    };
    for (const std::string& name : BEHAVIOURS) check(name, engine::ClassKind::Behaviour);
    for (const std::string& name : TIMELINE_CLIPS) check(name, engine::ClassKind::TimelineClip);
    std::string list;
    for (const std::string& name : missing) list += " " + name;
    EXPECT_TRUE(missing.empty()) << "not registered:" << list;
}

}  // namespace
}  // namespace vztest

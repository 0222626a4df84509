// The slope example's authored content: it loads without problems, and it
// meets what the behaviours expect of the authored scene and what the walk
// and the player rely on.
#include <gmock/gmock.h>

#include <opencv2/imgcodecs.hpp>

#include "overlay/ui_controller_script.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/ar/image_target.h"
#include "platform/core/field_list.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_button.h"
#include "slope/scenes/slope_b_scene_controller.h"
#include "slope/scenes/slope_c_scene_controller.h"
#include "slope/slope_controller.h"
#include "slope/slope_display_reference.h"
#include "slope_example.h"
#include "support/synthetic_pictures.h"

namespace {

using vztest::SlopeExampleTest;

// The object a described Ref field of `b` holds, or nullptr.
template <class T>
T* RefField(engine::Behaviour& b, const std::string& name) {
    for (const engine::FieldEntry& f : engine::CollectFields(b))
        if (f.name == name && f.type->kind == engine::FieldKind::Ref)
            return static_cast<engine::Ref<T>*>(f.member)->get();
    return nullptr;
}

bool IsIdentity(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(m[c][r] - (c == r ? 1.0f : 0.0f)) > 1e-6f) return false;
    return true;
}

TEST_F(SlopeExampleTest, SceneTemplatesAndAssetsLoadWithoutProblems) {
    const std::vector<engine::content::Problem> problems = loader->Check(vztest::SLOPE_SCENE);
    std::string listed;
    for (const auto& p : problems) listed += p.ToString() + "\n";
    EXPECT_TRUE(problems.empty()) << listed;
}

// A scene lands exactly on its picture only when the display nodes' parents
// carry no transformation and the world node has no scaled parent.
TEST_F(SlopeExampleTest, DisplaysAndTheWorldNodeSitInUntransformedParents) {
    LoadScene();
    auto* displays = world->FindObjectOfType<SlopeDisplayReference>();
    ASSERT_NE(displays, nullptr);
    ASSERT_EQ(displays->NumDisplay(), 6);
    for (int d = 1; d <= displays->NumDisplay(); ++d) {
        engine::Node* display = displays->DisplayAt(d);
        ASSERT_NE(display, nullptr) << "display " << d;
        if (engine::Node* parent = display->parent()) {
            EXPECT_TRUE(IsIdentity(parent->localToWorldMatrix()))
                << "display " << d << " under a moved parent";
        }
    }
    auto* controller = world->FindObjectOfType<SlopeController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->worldObject);
    for (engine::Node* n = controller->worldObject->parent(); n; n = n->parent())
        EXPECT_EQ(n->localScale(), glm::vec3(1)) << n->name;
}

// Every anchor, in priority order: its picture file, its display, and a scene
// template that plays as the slope controller expects.
TEST_F(SlopeExampleTest, EveryAnchorStandsAtADisplayWithItsPictureAndAPlayableScene) {
    LoadScene();
    auto* controller = world->FindObjectOfType<SlopeController>();
    ASSERT_NE(controller, nullptr);
    struct Expected {
        const char* target;
        int display;
        const char* scene;
    };
    const Expected expected[] = {
        {"slope01", 1, "SlopeA_1_1SceneController"}, {"slope02", 2, "SlopeB_2_1SceneController"},
        {"slope03", 3, "SlopeB_3_1SceneController"}, {"slope04", 4, "SlopeA_4_1SceneController"},
        {"slope05", 5, "SlopeC_1_1SceneController"}, {"slope06", 6, "SlopeA_3_1SceneController"},
    };
    ASSERT_EQ(controller->anchors.Count(), int(std::size(expected)));
    for (int i = 0; i < controller->anchors.Count(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.target);
        SlopeImageAnchorV* anchor = controller->anchors[i].get();
        ASSERT_NE(anchor, nullptr);
        auto* target = anchor->GetComponent<engine::ar::ImageTarget>();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->targetName, e.target);
        EXPECT_EQ(anchor->displayReferenceAt, e.display);
        const cv::Mat picture = vztest::ReadPicture(
            (vztest::SlopeExample() / "targets" / (target->targetName + ".png")).string());
        EXPECT_EQ(picture.size(), cv::Size(1024, 1024));

        ASSERT_EQ(anchor->linkedScenes.Count(), 1);
        ASSERT_NE(anchor->linkedScenes[0].get(), nullptr);
        ASSERT_EQ(std::string(anchor->linkedScenes[0]->ClassName()), e.scene);
        ASlopeSceneController* scene = anchor->linkedScenes[0].get();
        if (dynamic_cast<SlopeCSceneController*>(scene)) continue;  // never ends by itself
        // Scenes that end: their animator holds "CINEMA_4D____" on layer 0,
        // with a clip, so that its normalized time passes 1.
        auto* animator = RefField<engine::Animator>(*scene, "animator");
        ASSERT_NE(animator, nullptr);
        ASSERT_TRUE(animator->controller);
        EXPECT_TRUE(animator->HasState(0, "CINEMA_4D____"));
        EXPECT_NE(RefField<engine::Object>(*scene, "audioSource"), nullptr);
        // Group B lays its shadow with the display's local values under the
        // scene's root: the root must stay where the world node puts it.
        if (dynamic_cast<SlopeBSceneController*>(scene)) {
            EXPECT_TRUE(IsIdentity(scene->node()->localToWorldMatrix()));
            engine::Node* shadow = RefField<engine::Node>(*scene, "shadowObject");
            ASSERT_NE(shadow, nullptr);
            EXPECT_EQ(shadow->parent(), scene->node());
        }
    }
}

// A scene's clone stands idle under the world node while the glitch rises, in
// its authored pose; at the peak its animation starts from time 0. Every node
// the animation moves must therefore be authored in the animation's first pose,
// or the clone shows one picture before the swap and jumps to another at it.
struct NodePose {
    std::string path;
    glm::vec3 position, scale;
    glm::quat rotation;
    bool active;
};
void CollectPoses(engine::Node* n, const std::string& path, std::vector<NodePose>& out) {
    out.push_back({path, n->localPosition(), n->localScale(), n->localRotation(), n->activeSelf()});
    for (auto& c : n->children())
        if (c) CollectPoses(c.get(), path + "/" + c->name, out);
}

TEST_F(SlopeExampleTest, EveryScenesAuthoredPoseIsItsAnimationsFirstPose) {
    LoadScene();
    auto* controller = world->FindObjectOfType<SlopeController>();
    ASSERT_NE(controller, nullptr);
    for (int i = 0; i < controller->anchors.Count(); ++i) {
        ASlopeSceneController* scene = controller->anchors[i]->linkedScenes[0].get();
        ASSERT_NE(scene, nullptr);
        SCOPED_TRACE(scene->node()->name);
        auto* animator = RefField<engine::Animator>(*scene, "animator");
        if (!animator || !animator->controller) continue;  // nothing moves it
        const engine::AnimatorControllerLayer& layer = animator->controller->layers[0];
        const int state = layer.FindState("CINEMA_4D____");
        ASSERT_GE(state, 0);
        const engine::AnimationClip* clip = layer.states[state].clip.get();
        ASSERT_NE(clip, nullptr);
        std::vector<NodePose> authored, first;
        CollectPoses(animator->node(), animator->node()->name, authored);
        clip->Apply(animator->node(), 0.0f);
        CollectPoses(animator->node(), animator->node()->name, first);
        ASSERT_EQ(authored.size(), first.size());
        for (size_t n = 0; n < authored.size(); ++n) {
            const NodePose& a = authored[n];
            const NodePose& f = first[n];
            EXPECT_LT(glm::distance(a.position, f.position), 1e-4f) << a.path << " position";
            EXPECT_LT(glm::distance(a.scale, f.scale), 1e-4f) << a.path << " scale";
            EXPECT_TRUE(engine::math::SameRotation(a.rotation, f.rotation, 1e-4f))
                << a.path << " rotation";
            EXPECT_EQ(a.active, f.active) << a.path << " active";
        }
    }
}

// The overlay reads its pages' alphas back: every page and the background
// start fully transparent; it never activates fourUI, bg or the text images,
// so those start active; its animators hold their states; the button is bound.
TEST_F(SlopeExampleTest, OverlayPagesStartHiddenWithTheirAnimationsAndButton) {
    LoadScene();
    engine::Node* node = world->FindNode("UIcontroller");
    ASSERT_NE(node, nullptr);
    auto* overlay = node->GetComponent<UIcontrollerScript>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_GT(overlay->SceneChangeTime, 0);
    const std::pair<const char*, engine::Ref<engine::Node>*> pages[] = {
        {"twoUI", &overlay->twoUI},
        {"threeOneUI", &overlay->threeOneUI},
        {"threeTwoUI", &overlay->threeTwoUI},
        {"threeThreeUI", &overlay->threeThreeUI},
        {"fourUI", &overlay->fourUI},
        {"bg", &overlay->bg},
        {"spriteanimation0301", &overlay->spriteanimation0301},
        {"spriteanimation0302", &overlay->spriteanimation0302},
        {"spriteanimation0303", &overlay->spriteanimation0303},
    };
    for (const auto& [name, ref] : pages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(*ref);
        auto* image = (*ref)->GetComponent<engine::UIImage>();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->color.a, 0.0f);
        EXPECT_TRUE((*ref)->activeInHierarchy());
        EXPECT_TRUE(image->sprite);
    }
    const std::pair<engine::Ref<engine::Animator>*, const char*> texts[] = {
        {&overlay->spriteanimation0301Animator, "txt2_trim_Animation"},
        {&overlay->spriteanimation0302Animator, "txt3_trim_Animation"},
        {&overlay->spriteanimation0303Animator, "txt4_trim_Animation"},
    };
    for (const auto& [animator, state] : texts) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(*animator);
        EXPECT_TRUE((*animator)->HasState(-1, state));
        EXPECT_TRUE((*animator)->HasState(-1, "Wait State"));
    }
    ASSERT_TRUE(overlay->Button);
    auto* button = overlay->Button->GetComponent<engine::UIButton>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->onClick.bindings.size(), 1u);
    EXPECT_EQ(button->onClick.bindings[0].handler, "fourUIButon");
    EXPECT_EQ(button->onClick.bindings[0].target.get(), overlay);
}

}  // namespace

/*
 * Turns the tracking status of the anchors into the scene being played, the pose of the world node
 * and the glitch that covers each change. A change runs in two halves: GotoScene clones the new
 * scene and starts the glitch rising, then Swap, called when that tween completes, stops the old
 * scene, plays the new one and lets the glitch fall. Between the halves `_prev` holds the outgoing
 * scene and `_scene` the incoming one. `_transition` holds the pending tween, so BeginTransition
 * has to run before a new rise is stored there.
 */
#include "slope/slope_controller.h"

#include <algorithm>

#include "ar/extend_tracking_manager.h"
#include "effects/post_processing_glitch_manager.h"
#include "misc/matrix4x4_to_transform.h"
#include "overlay/ui_controller_script.h"
#include "platform/core/world.h"
#include "slope/slope_display_reference.h"

namespace {
constexpr float GLITCH_START = 0.5f;
constexpr float GLITCH_PEAK = 1.0f;
// A transition left undisturbed lasts 0.1 + 0.2 = 0.3 seconds, with the swap or replay at 0.1.
constexpr double RISE_SECONDS = 0.1;
constexpr double FALL_SECONDS = 0.2;
}  // namespace

void SlopeController::Start() {
    UIcontrollerObject = world()->FindNode("UIcontroller");
    glitchManager->SetEffectEnabled(false);
}

void SlopeController::Update() {
    std::vector<SlopeImageAnchorV*> present;
    for (int i = 0; i < anchors.Count(); ++i) {
        SlopeImageAnchorV* anchor = anchors[i].Checked();
        // Lost is -1; tracked (0) and extended tracked (1) both count as present.
        if (static_cast<int>(anchor->trackingStatus()) >= 0) present.push_back(anchor);
    }
    if (present.empty()) {
        // Only with a scene to leave: a call in every empty frame would keep restarting the
        // transition, and its fall would never finish.
        if (_scene) GotoScene(nullptr);
        return;  // the world node keeps its pose
    }
    // List order alone decides.
    SlopeImageAnchorV* chosen = present.front();
    // Also reached when an anchor returns after all were lost, but not on a change from one scene
    // to another.
    if (!_scene) {
        UIcontrollerObject->GetComponent<UIcontrollerScript>()->ActiveARIEnumeratorParent();
        ExtendTrackingManager::instance.get()->off();
        engine::Handheld::Vibrate();
        GotoScene(chosen);
    } else if (std::string_view(chosen->linkedScenes[0]->ClassName()) != _scene->ClassName()) {
        engine::Handheld::Vibrate();
        GotoScene(chosen);
    } else {
        // `_scene` is a clone, so class names are compared, not objects. Two anchors whose
        // templates share a class keep the same clone running, which merely moves to the other
        // display.
        _scene->SetDisplayId(chosen->displayReferenceAt);
    }
    UpdateWorldPos(chosen);
}

void SlopeController::UpdateWorldPos(SlopeImageAnchorV* anchor) {
    SlopeDisplayReference* displays = SlopeDisplayReference::Instance();
    if (!displays) engine::ThrowMissingReference("SlopeDisplayReference", {});
    const glm::mat4 d = displays->DisplayAt(anchor->displayReferenceAt)->localToWorldMatrix();
    const glm::mat4 a = anchor->node()->localToWorldMatrix();
    // Solves m * d = a, so the world node's pose brings the display onto its picture. Without
    // rotation or scale, a display at x = 3 and a picture at x = 5 give a shift of 2.
    const glm::mat4 m = a * glm::inverse(d);
    glm::vec3 p, s;
    glm::quat q;
    Matrix4x4ToTransform::DecomposeMatrix(m, p, q, s);
    worldObject->SetPosition(p);
    worldObject->SetRotation(q);
    worldObject->SetLocalScale(s);
}

bool SlopeController::transitionUnderWay() const {
    return engine::Tween::IsActive(_transition);
}

void SlopeController::BeginTransition() {
    // A pending transition is taken over: its tween stops here, so its fall can
    // no longer switch the glitch off under the new one. The glitch rises from
    // where it is, but never from below the start strength: a transition taken
    // over late in its fall is almost clear, and the new clone, already under
    // the world node, would show nearly unglitched until the peak.
    const bool takeOver = transitionUnderWay();
    if (takeOver) engine::Tween::Cancel(_transition);
    glitchManager->SetEffectEnabled(true);
    // Taken over at 0.2 the glitch restarts from 0.5; at 0.8 it goes on from 0.8.
    glitchManager->SetIntensity(takeOver ? std::max(glitchManager->intensity(), GLITCH_START)
                                         : GLITCH_START);
}

engine::TweenHandle SlopeController::Glitch(float to, double seconds,
                                            std::function<void()> onComplete) {
    // Starts from the current intensity, so BeginTransition must have set it first.
    return engine::Tween::Value(node(), glitchManager->intensity(), to, seconds)
        .SetEase(engine::Ease::InOutSine)
        .OnUpdate([this](float v) { glitchManager->SetIntensity(v); })
        .OnComplete(std::move(onComplete));
}

void SlopeController::GotoScene(SlopeImageAnchorV* anchor) {
    worldObject->SetActive(true);
    if (ASlopeSceneController* prev = _prev.get()) {
        // An earlier switch has not got to its swap yet.
        prev->OnEnd.Unsubscribe(this, &SlopeController::_SceneOnEnd);
        // BeginTransition below cancels the Swap that would have stopped this scene, and `_prev`
        // is about to be overwritten.
        prev->Stop();
        world()->Destroy(prev->node());
    }
    _prev = _scene;
    if (ASlopeSceneController* old = _prev.get()) {
        // If the old scene ended during the rise, _SceneOnEnd would take over the transition and
        // cancel the pending Swap.
        old->OnEnd.Unsubscribe(this, &SlopeController::_SceneOnEnd);
        _scene = nullptr;  // the old scene keeps playing until the swap
    }
    engine::Ref<SlopeImageAnchorV> starter(anchor);
    if (anchor) {
        ASlopeSceneController* clone =
            world()->Instantiate(anchor->linkedScenes[0].Checked(), worldObject.get());
        _scene = clone;
        clone->node()->SetParent(worldObject.get());
    }
    BeginTransition();
    _transition = Glitch(GLITCH_PEAK, RISE_SECONDS, [this, starter] { Swap(starter); });
}

void SlopeController::Swap(engine::Ref<SlopeImageAnchorV> anchor) {
    if (ASlopeSceneController* prev = _prev.get()) {
        prev->Stop();
        world()->Destroy(prev->node());
        _prev = nullptr;
    }
    if (ASlopeSceneController* scene = _scene.get()) {
        scene->OnEnd.Subscribe(this, &SlopeController::_SceneOnEnd);
        scene->Play(anchor->displayReferenceAt);
    }
    _transition = Glitch(0.0f, FALL_SECONDS, [this] {
        glitchManager->SetEffectEnabled(false);
        // Checked when the fall completes; with a scene present the world node stays active.
        if (!_scene) worldObject->SetActive(false);
    });
}

void SlopeController::_SceneOnEnd(ASlopeSceneController* instance) {
    instance->Stop();
    engine::Debug::Log("========2");
    BeginTransition();
    engine::Ref<ASlopeSceneController> ended(instance);
    _transition = Glitch(GLITCH_PEAK, RISE_SECONDS, [this, ended] {
        if (!ended || ended != _scene) return;  // no longer the current scene
        // The display is read at the peak because Update may have moved the scene during the rise.
        ended->Play(_scene->displayId());
        _transition =
            Glitch(0.0f, FALL_SECONDS, [this] { glitchManager->SetEffectEnabled(false); });
    });
}

void SlopeController::Describe(engine::FieldVisitor& v) {
    v.Field("anchors", anchors);
    v.Field("worldObject", worldObject);
    v.Field("glitchManager", glitchManager);
    v.Field("UIcontrollerObject", UIcontrollerObject);
}

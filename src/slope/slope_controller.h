#pragma once
// The main loop of the slope: every frame it picks, among the image anchors
// along the slope, the first present one in priority order; from it come the
// scene on screen, the display it stands at, and the pose of the whole slope
// content (the world node) in the camera's world. Every change of scene, and
// every replay of a scene that has ended, runs under a short glitch transition.
//
// Overlapping transitions: a transition that starts while another is under way
// takes over. The earlier one's pending tween and its completion no longer
// run, the glitch rises from its current strength or from 0.5, whichever is
// higher (so whatever the new transition shows before its peak is covered as a
// fresh transition's would be), and a replay whose scene is no longer the
// current one does nothing.
#include "platform/core/engine.h"
#include "platform/tween/tween.h"
#include "slope/scenes/a_slope_scene_controller.h"
#include "slope/slope_image_anchor_v.h"

class PostProcessingGlitchManager;

class SlopeController : public engine::Behaviour {
    VZ_BEHAVIOUR(SlopeController)
  public:
    engine::CheckedList<engine::Ref<SlopeImageAnchorV>> anchors;
    engine::Ref<engine::Node> worldObject;
    engine::Ref<engine::Node> UIcontrollerObject;

    void Start() override;
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;

    // For tests and diagnostics.
    ASlopeSceneController* currentScene() const { return _scene.get(); }
    ASlopeSceneController* previousScene() const { return _prev.get(); }
    bool transitionUnderWay() const;

  private:
    void UpdateWorldPos(SlopeImageAnchorV* anchor);
    void GotoScene(SlopeImageAnchorV* anchor);
    void Swap(engine::Ref<SlopeImageAnchorV> anchor);
    void _SceneOnEnd(ASlopeSceneController* instance);
    // Switches the glitch on for a new transition, taking over a pending one.
    void BeginTransition();
    engine::TweenHandle Glitch(float to, double seconds, std::function<void()> onComplete);

    engine::Ref<PostProcessingGlitchManager> glitchManager;
    engine::Ref<ASlopeSceneController> _scene;
    engine::Ref<ASlopeSceneController> _prev;
    // The pending tween of the transition under way, if any.
    engine::TweenHandle _transition;
};

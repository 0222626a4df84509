#pragma once
// Keeps this node on the main camera's pose, and puts the child
// "RightBottomCornerContainer" where the ray through the screen's bottom-right
// corner meets the child "HitTarget" (a collider); a ray that hits anything
// else, or nothing, leaves the marker where it is. Without either child only
// the camera following runs.
#include "platform/core/engine.h"

class AlignCameraTransform : public engine::Behaviour {
    VZ_BEHAVIOUR(AlignCameraTransform)
  public:
    void Awake() override;
    void Update() override;

  private:
    engine::Ref<engine::Node> _hitTarget;
    engine::Ref<engine::Node> _rightBottomCorner;
};

/*
 * Each update puts the node at the main camera's pose, then casts a ray through the screen point
 * (width, 0) and moves the corner node to where it meets the target.
 */
#include "ar/align_camera_transform.h"

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"

void AlignCameraTransform::Awake() {
    // A name not found leaves its field unchanged; Update places the corner only when both are
    // set.
    if (engine::Node* corner = node()->Find("RightBottomCornerContainer"))
        _rightBottomCorner = corner;
    if (engine::Node* target = node()->Find("HitTarget")) _hitTarget = target;
}

void AlignCameraTransform::Update() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) throw engine::MissingReferenceError("missing reference: there is no main camera");
    engine::Node* self = node();
    self->SetPosition(camera->node()->position());
    self->SetRotation(camera->node()->rotation());
    if (!_rightBottomCorner || !_hitTarget) return;

    const glm::vec3 corner(static_cast<float>(engine::Screen::width()), 0.0f, 0.0f);
    const auto hit = engine::Physics::Raycast(camera->ScreenPointToRay(corner));
    if (!hit) return;
    // Nodes are matched by name; otherwise the corner keeps its last position.
    if (hit->node->name == _hitTarget->name) _rightBottomCorner->SetPosition(hit->point);
}

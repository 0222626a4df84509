/*
 * Converts between world space and screen pixels. Both directions use the same projection and view
 * matrices with the screen's current aspect, so they undo each other.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/world.h"
#include "platform/render/render_texture.h"

namespace engine {

// A camera tagged MAIN_TAG wins at once; otherwise the first enabled one is used. Null without a
// World or an enabled camera.
Camera* Camera::main() {
    World* world = World::Current();
    if (!world) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : world->FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->tag == MAIN_TAG) return c;
        if (!first) first = c;
    }
    return first;
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    if (useProjectionMatrix) return projection;
    // Left-handed: the camera looks along +z, depth maps near..far to -1..1.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Node* n = node();
    // Unit scale keeps the node's own scale out of the view.
    return glm::inverse(math::TRS(n->position(), n->rotation(), glm::vec3(1.0f)));
}

glm::mat4 Camera::ViewProjection(float aspect) const {
    return ProjectionMatrix(aspect) * WorldToCameraMatrix();
}

CameraRay Camera::ScreenPointToRay(const glm::vec3& screenPoint) const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const glm::mat4 inv = glm::inverse(ViewProjection(w / h));
    // On a screen 800 wide, x = 400 gives 0 and x = 800 gives 1. y is not flipped, so 0 is the
    // bottom edge.
    const glm::vec2 ndc(2.0f * screenPoint.x / w - 1.0f, 2.0f * screenPoint.y / h - 1.0f);
    glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
    // A perspective inverse leaves w other than 1, so both points need the divide before they are
    // subtracted.
    nearP /= nearP.w;
    farP /= farP.w;
    // The ray starts on the near plane, so hit distances count from there, not from the camera.
    return {glm::vec3(nearP), glm::normalize(glm::vec3(farP - nearP))};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const glm::vec4 clip = ViewProjection(w / h) * glm::vec4(world, 1.0f);
    const glm::vec3 camera = glm::vec3(WorldToCameraMatrix() * glm::vec4(world, 1.0f));
    // Under perspective this is a point level with the camera, which has no place on screen. For
    // points behind it z is negative though x and y are still filled in.
    if (clip.w == 0.0f) return {0.0f, 0.0f, camera.z};
    return {(clip.x / clip.w * 0.5f + 0.5f) * w, (clip.y / clip.w * 0.5f + 0.5f) * h, camera.z};
}

void Camera::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("backgroundColor", backgroundColor);
    v.Field("tag", tag);
}

}  // namespace engine

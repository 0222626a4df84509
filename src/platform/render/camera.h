#pragma once
// Camera: the view the frame renderer draws the scene from. The engine's frame
// is left-handed with y up: a camera looks along its node's +z, x to the right.
// The AR camera sets an explicit projection matrix; other cameras use a
// perspective projection from the field of view and the clip planes.
#include "platform/core/engine.h"

namespace engine {

// A ray in world space (origin, unit direction).
struct CameraRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Behaviour {
    VZ_BEHAVIOUR(Camera)
  public:
    inline static const std::string MAIN_TAG = "MainCamera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    // "MainCamera" marks the camera that Camera::main() prefers.
    std::string tag;
    bool useProjectionMatrix = false;
    glm::mat4 projection{1.0f};  // used when useProjectionMatrix

    // The first enabled camera on an active node tagged "MainCamera", else the
    // first enabled camera; nullptr when there is none.
    static Camera* main();

    // For a picture of `aspect` = width / height.
    glm::mat4 ProjectionMatrix(float aspect) const;
    // World to camera space (+z forward); the node's scale is ignored.
    glm::mat4 WorldToCameraMatrix() const;
    // Projection * view, for a picture of the screen's size.
    glm::mat4 ViewProjection(float aspect) const;

    // Screen points are pixels of the screen (Screen::width/height) from the
    // bottom-left corner; z is the distance in front of the camera.
    CameraRay ScreenPointToRay(const glm::vec3& screenPoint) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

    void Describe(FieldVisitor& v) override;
};

}  // namespace engine

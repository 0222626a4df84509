#pragma once
// The camera picture behind the 3D content, as the AR SDK shows it: a quad
// on the AR session's background plane, drawn from the camera picture's textures
// through the built-in "Engine/CameraPicture" (engine::CameraTextures) and put in front
// of the main camera so that the picture covers the whole view (cropped to
// the screen's shape, never stretched), whatever the camera's projection.
namespace engine {
class Camera;
class CameraTextures;
class MeshRenderer;
class Node;
}  // namespace engine

namespace vuruz {

// Gives the plane a renderer (a quad and the camera picture's material) when
// it has none, and puts the picture's textures and keywords on its material;
// the renderer, for the frame renderer's camera picture pass.
engine::MeshRenderer& PrepareBackgroundPlane(engine::Node& plane,
                                             const engine::CameraTextures& picture);
// Places the plane for this frame's camera; `screenAspect` and `pictureAspect`
// are width / height.
void PlaceBackgroundPlane(engine::Node& plane, const engine::Camera& camera, float screenAspect,
                          float pictureAspect);

}  // namespace vuruz

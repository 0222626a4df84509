/*
 * Fits a camera picture behind a scene as a textured quad. One function supplies the rendering
 * parts a node lacks and refreshes its material from the picture; the other unprojects the view's
 * corners, then sizes, moves and turns the node to cover them. Neither keeps state of its own, so
 * placing has to be repeated when the camera or an aspect changes.
 */
#include "background_plane.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/render/camera_textures.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shaders/builtin_shaders.h"

namespace vuruz {

using namespace engine;

MeshRenderer& PrepareBackgroundPlane(Node& plane, const CameraTextures& picture) {
    auto* renderer = plane.GetComponent<MeshRenderer>();
    if (!renderer) renderer = plane.AddComponent<MeshRenderer>();
    if (!renderer->mesh) renderer->mesh = Mesh::Quad();
    if (!renderer->sharedMaterial)
        renderer->sharedMaterial =
            Material::Create(render::BuiltinShader(CameraTextures::SHADER), "BackgroundPlane");
    // The quad stands midway between the clip planes, so depth written by it could hide content
    // farther away.
    renderer->depthWrite = false;
    picture.ApplyTo(*renderer->sharedMaterial);
    return *renderer;
}

void PlaceBackgroundPlane(Node& plane, const Camera& camera, float screenAspect,
                          float pictureAspect) {
    const glm::mat4 inverse = glm::inverse(camera.ProjectionMatrix(screenAspect));
    const float depth = camera.nearClipPlane + 0.5f * (camera.farClipPlane - camera.nearClipPlane);
    // Where the view's corners meet the plane z = depth, in camera space.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int corner = 0; corner < 4; ++corner) {
        const glm::vec2 ndc(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f);
        // Each corner is unprojected at NDC depths -1 and 1, and the line through both points is
        // cut at z = depth, which also works for off-centre projections.
        glm::vec4 a = inverse * glm::vec4(ndc, -1.0f, 1.0f),
                  b = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        a /= a.w, b /= b.w;
        const float t = (depth - a.z) / (b.z - a.z);
        const glm::vec2 p = glm::vec2(a) + t * (glm::vec2(b) - glm::vec2(a));
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    glm::vec2 size = hi - lo;
    // Only one side grows, so the view stays covered: a 16 x 9 view with a 4:3 picture gets height
    // 16 / 1.333 = 12, and the extra 3 units fall outside the view.
    if (pictureAspect > size.x / size.y)
        size.x = size.y * pictureAspect;
    else
        size.y = size.x / pictureAspect;
    const Node* eye = camera.node();
    const glm::vec3 centre(0.5f * (lo + hi), depth);
    plane.SetPosition(eye->position() + eye->rotation() * centre);
    plane.SetRotation(eye->rotation());
    const glm::vec3 parentScale = plane.parent() ? plane.parent()->lossyScale() : glm::vec3(1.0f);
    // Dividing by the parent's scale keeps the world size: 16 under a parent of scale 2 becomes 8.
    // The floor prevents division by zero.
    plane.SetLocalScale(glm::vec3(size, 1.0f) / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)));
}

}  // namespace vuruz

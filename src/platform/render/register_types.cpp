/*
 * Enters the render components into a type registry, pairing each class with a name and a
 * description.
 */
#include "platform/core/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/fwd.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_processing.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace engine::render {

// Creates no component; it only fills the registry it is given. Adjacent string literals join into
// one description without a separator, so each piece except the last has to end with a space. A
// new component needs its header above and its own `Register` call here.
void RegisterTypes(TypeRegistry& types) {
    types.Register<Camera>("Camera",
                           "The view the scene is drawn from: an explicit projection or a "
                           "perspective from field of view and clip planes");
    types.Register<Light>("Light",
                          "A directional light along its node's +z; the lit shader "
                          "uses the scene's first enabled one");
    types.Register<MeshRenderer>("MeshRenderer", "Draws a mesh with a material in the scene pass");
    types.Register<SkinnedMeshRenderer>(
        "SkinnedMeshRenderer",
        "Draws a mesh bent by a skeleton of nodes (its skin, on the GPU) and blended by its "
        "morph targets (blendShapeWeights); makes the skin's missing nodes when it wakes");
    types.Register<PostProcessing>("PostProcessing",
                                   "The camera's post-processing profile (bloom), run after the "
                                   "camera image pass chain");
}

}  // namespace engine::render

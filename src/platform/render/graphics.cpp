/*
 * Checks full-screen copies and indirect draws, then passes them to the current device or the
 * frame renderer. Copies run at once. An indirect draw is queued when the World has a
 * FrameRenderer and otherwise goes straight to the device. Bad arguments throw before any device
 * work starts.
 */
#include "platform/render/graphics.h"

#include "platform/core/world.h"
#include "platform/render/compute_buffer.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/indirect_args.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"

namespace engine {

namespace {

// Source and destination must differ because a draw that samples the texture it is writing to has
// undefined results. `what` names the calling function in the message.
void CheckCopy(const char* what, Texture* source, RenderTexture* destination) {
    if (!source || source->isDestroyed())
        throw MissingReferenceError(std::string(what) + ": the source texture is missing");
    if (!destination || destination->isDestroyed())
        throw MissingReferenceError(std::string(what) +
                                    ": the destination render texture is missing");
    if (source == destination)
        throw EngineError(std::string(what) + ": '" + destination->name +
                          "' is both source and destination");
}

}  // namespace

void Graphics::Blit(Texture* source, RenderTexture* destination) {
    CheckCopy("Graphics.Blit", source, destination);
    render::CurrentDevice().Copy(source->deviceTexture(), destination->deviceTarget());
}

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
    CheckCopy("Graphics.Blit", source, destination);
    if (!material || material->isDestroyed())
        throw MissingReferenceError("Graphics.Blit: the material is missing");
    // Tested before the pass range, since passCount() is 0 without a shader and the error would
    // then wrongly blame the pass number.
    if (!material->shader)
        throw MissingReferenceError("Graphics.Blit: material '" + material->name +
                                    "' has no shader");
    const int passes = material->passCount();
    if (pass < -1 || pass >= passes)
        throw OutOfRangeError("Graphics.Blit: pass " + std::to_string(pass) + " of material '" +
                              material->name + "' (its shader has " + std::to_string(passes) + ")");
    render::Device& device = render::CurrentDevice();
    // With three passes, -1 gives 0 to 2 and pass 1 gives 1 to 1. With no passes, -1 gives 0 to -1
    // and the loop copies nothing.
    const int first = pass < 0 ? 0 : pass, last = pass < 0 ? passes - 1 : pass;
    for (int p = first; p <= last; ++p)
        device.Copy(source->deviceTexture(), destination->deviceTarget(), material, p,
                    render::BlendMode::Off);
}

void Graphics::DrawMeshInstancedIndirect(Mesh* mesh, int submesh, Material* material,
                                         const Bounds& bounds, ComputeBuffer* args, int argsOffset,
                                         const IndirectDrawOptions& options) {
    // Checked now so that a bad call ends the caller's step, and again when drawn.
    render::CheckIndirectDraw(mesh, submesh, material, args, argsOffset);
    World& world = World::Require();
    if (FrameRenderer* renderer = world.context().find<FrameRenderer>()) {
        // The renderer receives the mesh, material and buffer as pointers. The bounds are used on
        // this path only; the direct draw below ignores them.
        renderer->QueueIndirect(mesh, submesh, material, bounds, args, argsOffset, options);
        return;
    }
    // Without a frame renderer (unit tests on the recording device) the draw goes
    // to the device at once, with no camera and no target.
    render::Device& device = render::CurrentDevice();
    render::DrawCall call;
    // DeviceMesh uploads the mesh on first use and sends pending edits, so it has to run before
    // the draw is issued.
    call.mesh = mesh->DeviceMesh(device);
    call.submesh = submesh;
    call.material = material;
    call.castShadows = options.castShadows;
    call.receiveShadows = options.receiveShadows;
    call.layer = options.layer;
    // Each pass is a separate draw that reads the same argument words, so the instances are drawn
    // once per pass.
    for (int p = 0; p < material->passCount(); ++p) {
        call.pass = p;
        device.DrawMeshIndirect(call, args->deviceBuffer(), argsOffset);
    }
}

}  // namespace engine

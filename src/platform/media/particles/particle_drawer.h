#pragma once
// Draws the live particles of a World as camera-facing soft round sprites,
// added onto the scene picture after the meshes (so the screen effects apply
// to them too). One mesh, rebuilt each frame, one draw.
namespace engine {

class FrameRenderer;

struct ParticleDrawer {
    // Adds the drawer to the renderer's scene pass; once per renderer.
    static void Install(FrameRenderer& renderer);
};

}  // namespace engine

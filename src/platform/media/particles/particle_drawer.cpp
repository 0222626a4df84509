/*
 * Gathers the sprites of every active particle system and draws them as one mesh of quads turned
 * towards the camera. Install hooks a Drawer into the renderer's scene pass; each call collects
 * sprites through the World's ParticleRunner, expands them into vertices on the CPU and issues a
 * single additive draw. The mesh and material outlive the call, but the vertex data is replaced
 * every time.
 */
#include "platform/media/particles/particle_drawer.h"

#include "platform/core/world.h"
#include "platform/media/particles/particle_runner.h"
#include "platform/media/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"

namespace engine {

namespace {

// The tint rides in the normal (premultiplied by alpha: the blend is additive).
const char* const PARTICLE_SHADER = R"(#pass Particles
#vertex
#include Engine/MeshAttributes
uniform mat4 _MatrixVP;
out vec2 uv;
out vec3 tint;
void main() {
    uv = texcoord;
    tint = normal;
    gl_Position = _MatrixVP * vec4(position, 1.0);
}
#fragment
in vec2 uv;
in vec3 tint;
out vec4 fragColor;
void main() {
    float d = length(uv * 2.0 - 1.0);
    float a = clamp(1.0 - d, 0.0, 1.0);
    fragColor = vec4(tint * a * a, a);
}
)";

// Both are made on the first draw that has a sprite to show, then reused.
struct Drawer {
    Ref<Mesh> mesh;
    Ref<Material> material;

    void Draw(FrameRenderer& renderer, RenderTexture* scene, const glm::mat4& vp, Camera& camera) {
        ParticleRunner* runner = World::Require().context().find<ParticleRunner>();
        // No runner in this World means there is nothing to draw, not an error.
        if (!runner) return;
        std::vector<ParticleSprite> sprites;
        for (ParticleSystem* system : runner->Systems()) {
            // Systems() also returns disabled systems, which would otherwise stay visible with
            // their particles frozen.
            if (!system->isActiveAndEnabled()) continue;
            std::vector<ParticleSprite> s = system->CollectSprites();
            sprites.insert(sprites.end(), s.begin(), s.end());
        }
        if (sprites.empty()) return;
        if (!mesh) {
            mesh = Mesh::Create("Particles");
            material = Material::Create(Shader::FromSource(PARTICLE_SHADER, "Engine/Particles"),
                                        "Particles");
        }
        const glm::vec3 right = camera.node()->right();
        const glm::vec3 up = camera.node()->up();
        std::vector<glm::vec3> positions, tints;
        std::vector<glm::vec2> uvs;
        std::vector<uint32_t> indices;
        positions.reserve(sprites.size() * 4);
        for (const ParticleSprite& p : sprites) {
            // Half the size each way from the centre. A sprite of size 2 at the origin, with right
            // along x and up along y, gets the corners (-1,-1), (1,-1), (1,1) and (-1,1), in the
            // same order as the texture coordinates below.
            const glm::vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            // Additive blending has no alpha factor of its own here, so fading is put into the
            // colour: (1, 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0).
            const glm::vec3 tint = glm::vec3(p.color.r, p.color.g, p.color.b) * p.color.a;
            // Taken before the corners are appended, so it is the index of this sprite's first
            // one. The second sprite has base 4 and the triangles 4,5,6 and 4,6,7.
            const auto base = static_cast<uint32_t>(positions.size());
            positions.insert(positions.end(), {p.position - r - u, p.position + r - u,
                                               p.position + r + u, p.position - r + u});
            tints.insert(tints.end(), 4, tint);
            uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        Mesh* m = mesh.get();
        m->SetVertices(std::move(positions));
        m->SetNormals(std::move(tints));
        m->SetUVs(std::move(uvs));
        m->SetIndices(std::move(indices), 0);
        render::DrawCall call;
        call.mesh = m->DeviceMesh(renderer.device());
        call.material = material.get();
        call.matrixVP = vp;
        call.target = scene->deviceTarget();
        call.depthTest = true;
        // Nearer geometry hides particles, but particles do not hide one another. As adding gives
        // the same sum in any order, the sprites need no sorting.
        call.depthWrite = false;
        call.blend = render::BlendMode::Additive;
        renderer.device().DrawMesh(call);
    }
};

}  // namespace

void ParticleDrawer::Install(FrameRenderer& renderer) {
    // The callback shares ownership of the Drawer, which keeps the mesh and material alive between
    // frames. The renderer is captured by reference and must outlive the callback.
    auto drawer = std::make_shared<Drawer>();
    renderer.AddSceneDrawer(
        [drawer, &renderer](RenderTexture* scene, const glm::mat4& vp, Camera& camera) {
            drawer->Draw(renderer, scene, vp, camera);
        });
}

}  // namespace engine

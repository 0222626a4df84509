#include "platform/render/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/compute_buffer.h"
#include "platform/render/indirect_args.h"
#include "platform/render/indirect_draw.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"

namespace engine {

ShadowMap::ShadowMap(render::Device& device) : _device(device) {
    _target = RenderTexture::Create(SIZE, SIZE, 24, "Shadow map");
    // Packed depths do not blend: every tap reads one texel.
    _device.SetTextureSampling(_device.TargetTexture(_target->deviceTarget()), false, false);
}

glm::mat4 ShadowMap::LightMatrix(const Light& light, const Camera& camera) {
    const Node* eye = camera.node();
    const float radius = 0.5f * std::max(light.shadowDistance, 1e-3f);
    const glm::vec3 centre = eye->position() + radius * eye->forward();
    const glm::vec3 forward = -light.towardsLight();
    const glm::vec3 hint =
        std::abs(forward.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 right = glm::normalize(glm::cross(hint, forward));
    const glm::vec3 up = glm::cross(forward, right);
    // From a point one diameter back towards the light, three radii deep: a
    // caster up to a radius outside the sphere, on the light's side, still
    // casts into it.
    const glm::vec3 from = centre - 2.0f * radius * forward;
    const float depth = 3.0f * radius;
    glm::mat4 view(1.0f);
    for (int c = 0; c < 3; ++c) {
        view[c][0] = right[c], view[c][1] = up[c], view[c][2] = forward[c];
    }
    view[3] = glm::vec4(-glm::dot(right, from), -glm::dot(up, from), -glm::dot(forward, from), 1);
    glm::mat4 projection(1.0f);
    projection[0][0] = projection[1][1] = 1.0f / radius;
    projection[2][2] = 2.0f / depth;
    projection[3][2] = -1.0f;
    return projection * view;
}

int ShadowMap::Render(const Light* light, const Camera& camera,
                      const std::vector<MeshRenderer*>& renderers,
                      const std::vector<IndirectDraw>& indirect) {
    const bool on = light && light->shadows;
    const glm::mat4 vp = on ? LightMatrix(*light, camera) : glm::mat4(1.0f);
    for (int c = 0; c < 4; ++c) _device.SetGlobalVector("_ShadowMatrix" + std::to_string(c), vp[c]);
    _device.SetGlobalTexture("_ShadowMap", _device.TargetTexture(_target->deviceTarget()));
    if (!on) {
        _device.SetGlobalVector("_ShadowParams", glm::vec4(0.0f));
        return 0;
    }
    // The bias in depth units (the light's view is three radii deep), two
    // texels more than the authored one: the outer taps of a surface at a
    // slope to the light would otherwise shadow the surface itself.
    const float diameter = std::max(light->shadowDistance, 1e-3f);
    const float bias = light->shadowBias + 2.0f * diameter / float(SIZE);
    _device.SetGlobalVector("_ShadowParams", {std::clamp(light->shadowStrength, 0.0f, 1.0f),
                                              bias / (1.5f * diameter), 1.0f / float(SIZE), 0.0f});
    // Packed depth 1 (nothing there) everywhere.
    _device.Clear(_target->deviceTarget(), Color{1, 1, 1, 1}, true);

    int draws = 0;
    render::DrawCall call;
    call.matrixVP = vp;
    call.target = _target->deviceTarget();
    call.shadowCaster = true;
    call.receiveShadows = false;
    for (MeshRenderer* r : renderers) {
        if (!r->castShadows) continue;
        Mesh* mesh = nullptr;
        // A renderer the scene pass will refuse (and log) casts nothing.
        try {
            mesh = r->MeshToDraw(call.jointRows);
        } catch (const EngineError&) {
            continue;
        }
        if (!mesh) continue;
        call.mesh = mesh->DeviceMesh(_device);
        call.objectToWorld = r->node()->localToWorldMatrix();
        call.layer = 0;
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            Material* material = r->MaterialOf(s);
            if (mesh->GetIndexCount(s) == 0 || !material || !material->shader) continue;
            call.submesh = s;
            Draw(call, *material, nullptr, draws);
        }
    }
    call.objectToWorld = glm::mat4(1.0f);
    call.jointRows = nullptr;
    for (const IndirectDraw& d : indirect) {
        Mesh* mesh = d.mesh.get();
        Material* material = d.material.get();
        if (!d.options.castShadows) continue;
        // A draw the scene pass will refuse (and log) casts nothing.
        try {
            render::CheckIndirectDraw(mesh, d.submesh, material, d.args.get(), d.argsOffset);
        } catch (const EngineError&) {
            continue;
        }
        call.mesh = mesh->DeviceMesh(_device);
        call.submesh = d.submesh;
        call.layer = d.options.layer;
        Draw(call, *material, &d, draws);
    }
    return draws;
}

void ShadowMap::Draw(render::DrawCall& call, const Material& material, const IndirectDraw* indirect,
                     int& draws) {
    call.material = &material;
    const auto& passes = material.shader->passes();
    for (int p = 0; p < int(passes.size()); ++p) {
        if (!passes[size_t(p)].castsShadows) continue;
        call.pass = p;
        if (indirect)
            _device.DrawMeshIndirect(call, indirect->args->deviceBuffer(), indirect->argsOffset);
        else
            _device.DrawMesh(call);
        ++draws;
    }
}

}  // namespace engine

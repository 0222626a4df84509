#include "platform/ui/ui_painter.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/device.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "platform/ui/glyph_atlas.h"

namespace engine {

// The device's meshes carry no vertex colour, and the UI is flat: a vertex
// keeps its tint's red, green and blue in its normal and its alpha in its
// position's z. Texture coordinates arrive as an Image stores the picture (v
// down from row 0) and are turned into the device's (v up from the bottom).
const char* const UIPainter::SHADER_SOURCE = R"(#pass UI
#vertex
#include Engine/MeshAttributes
uniform mat4 _MatrixVP;
out vec2 uv;
out vec4 tint;
void main() {
    uv = vec2(texcoord.x, 1.0 - texcoord.y);
    tint = vec4(normal, position.z);
    gl_Position = _MatrixVP * vec4(position.xy, 0.0, 1.0);
}
#fragment
in vec2 uv;
in vec4 tint;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv) * tint; }
)";

void UIPainter::Prepare() {
    if (!_shader) _shader = Shader::FromSource(SHADER_SOURCE, "Engine/UI");
    if (!_mesh) _mesh = Mesh::Create("UI");
    // A material without "_MainTex" samples the device's white texture.
    if (!_plain) _plain = Material::Create(_shader.get(), "UI");
}

Material* UIPainter::MaterialFor(const UISource& source) {
    if (source.atlas) {
        AtlasTexture& a = _atlases[source.atlas];
        const Image& picture = source.atlas->image();
        if (!a.texture) {
            a.texture =
                Texture::Create(picture, "UI glyphs " + std::to_string(source.atlas->pixelSize()));
            a.material = Material::Create(_shader.get(), "UI text");
            a.material->SetMainTexture(a.texture.get());
            a.version = source.atlas->version();
        } else if (a.version != source.atlas->version()) {
            a.texture->Upload(picture);
            a.version = source.atlas->version();
        }
        return a.material.get();
    }
    if (Texture* sprite = source.sprite.get()) {
        Ref<Material>& m = _sprites[{sprite->id().slot, sprite->id().generation}];
        if (!m) {
            m = Material::Create(_shader.get(), "UI image");
            m->SetMainTexture(sprite);
        }
        return m.get();
    }
    return _plain.get();
}

void UIPainter::Paint(const UIDrawList& list, RenderTexture& target) {
    if (list.batches().empty()) return;
    Prepare();
    // Sprites destroyed since the last frame take their materials with them.
    std::erase_if(_sprites, [](const auto& entry) {
        return !entry.second || !entry.second->GetTexture("_MainTex");
    });

    std::vector<glm::vec3> positions, colours;
    std::vector<glm::vec2> uvs;
    positions.reserve(list.vertices().size());
    colours.reserve(list.vertices().size());
    uvs.reserve(list.vertices().size());
    for (const UIVertex& v : list.vertices()) {
        positions.emplace_back(v.position, v.color.w);
        colours.emplace_back(v.color);
        uvs.push_back(v.uv);
    }
    Mesh& mesh = *_mesh;
    mesh.SetVertices(std::move(positions));
    mesh.SetNormals(std::move(colours));
    mesh.SetUVs(std::move(uvs));
    const auto& indices = list.indices();
    const int batches = static_cast<int>(list.batches().size());
    for (int i = 0; i < batches; ++i) {
        const UIBatch& b = list.batches()[i];
        mesh.SetIndices(
            {indices.begin() + b.firstIndex, indices.begin() + b.firstIndex + b.indexCount}, i);
    }
    // Submeshes left from a busier frame would point past the new vertices.
    for (int i = batches; i < mesh.subMeshCount(); ++i) mesh.SetIndices({}, i);

    render::Device& device = render::CurrentDevice();
    render::DrawCall call;
    call.mesh = mesh.DeviceMesh(device);
    call.target = target.deviceTarget();
    call.depthTest = false;
    call.depthWrite = false;
    call.blend = render::BlendMode::Alpha;
    // Screen pixels, top-left origin, onto the target.
    call.matrixVP = glm::ortho(0.0f, static_cast<float>(target.width()),
                               static_cast<float>(target.height()), 0.0f, -1.0f, 1.0f);
    for (int i = 0; i < batches; ++i) {
        call.submesh = i;
        call.material = MaterialFor(list.batches()[i].source);
        device.DrawMesh(call);
    }
}

}  // namespace engine

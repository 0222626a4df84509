#pragma once
// UIPainter: draws a UIDrawList over a render target through the render
// device: one mesh holds the list (a submesh per batch), and each batch is one
// alpha-blended draw of the UI shader with its picture as "_MainTex". Glyph
// atlases are mirrored into textures, uploaded again when they have grown.
#include <map>
#include <utility>

#include "platform/core/engine.h"
#include "platform/render/fwd.h"
#include "platform/ui/ui_draw_list.h"

namespace engine {

class UIPainter {
  public:
    void Paint(const UIDrawList& list, RenderTexture& target);

    // The UI shader's source, in the engine's pass format.
    static const char* const SHADER_SOURCE;

  private:
    struct AtlasTexture {
        Ref<Texture> texture;
        Ref<Material> material;
        uint64_t version = 0;
    };
    Material* MaterialFor(const UISource& source);
    void Prepare();

    Ref<Shader> _shader;
    Ref<Mesh> _mesh;
    Ref<Material> _plain;
    std::map<const GlyphAtlas*, AtlasTexture> _atlases;
    std::map<std::pair<uint32_t, uint32_t>, Ref<Material>> _sprites;  // by the sprite's id
};

}  // namespace engine

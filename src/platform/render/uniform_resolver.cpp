/*
 * Turns a uniform's name into the value a draw or copy gives it. UniformRoleOf sorts the name into
 * a role, and Resolve switches on that role, handing plain values to ResolveValue and textures to
 * TextureFor. Both try the sources tied to the draw first and the device-wide maps after them, and
 * the source that answered is recorded in the result's origin. Nothing here changes the resolver,
 * so a result depends on the inputs, the globals set so far and the size callback.
 */
#include "platform/render/uniform_resolver.h"

#include <cstring>

#include "platform/render/device.h"
#include "platform/render/material.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace engine::render {

namespace {

const char* const TEXEL_SIZE_SUFFIX = "_TexelSize";
const char* const SCALE_OFFSET_SUFFIX = "_ST";
const char* const RECEIVE_SHADOWS_UNIFORM = "_ReceiveShadows";

// The strict > rejects a name that is nothing but the suffix, so "_TexelSize" alone is a plain
// Value, while "_MainTex_TexelSize" leaves the sampler name "_MainTex".
bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

UniformRole UniformRoleOf(const std::string& name, bool sampler2D) {
    if (sampler2D) return UniformRole::Sampler;
    if (name == "_ObjectToWorld") return UniformRole::ObjectToWorld;
    if (name == "_MatrixVP") return UniformRole::MatrixVP;
    if (name == JOINT_PALETTE_UNIFORM) return UniformRole::JointRows;
    if (EndsWith(name, TEXEL_SIZE_SUFFIX)) return UniformRole::TexelSize;
    return UniformRole::Value;
}

TextureId UniformResolver::TextureFor(const std::string& name, const UniformInputs& in) const {
    TextureId id;
    if (in.copySource && name == COPY_SOURCE_UNIFORM) {
        id = in.copySource;
    } else if (in.material) {
        if (const engine::Texture* t = in.material->GetTexture(name)) id = t->deviceTexture();
    }
    // Reached also when the material has a texture of this name whose device id is empty.
    if (!id)
        if (auto g = _globalTextures.find(name); g != _globalTextures.end()) id = g->second;
    // The size is checked after the choice is made: an id the device does not know gives no
    // texture, not a second try at the global one.
    return id && _sizes(id) != glm::ivec2(0) ? id : TextureId{};
}

UniformValue UniformResolver::ResolveValue(const std::string& name, const UniformInputs& in) const {
    UniformValue v;
    // Tested before the material, so a property of the same name cannot override the draw's
    // setting.
    if (name == RECEIVE_SHADOWS_UNIFORM) {
        v.vector.x = in.receiveShadows ? 1.0f : 0.0f;
        v.origin = UniformValue::Origin::Draw;
        return v;
    }
    if (const Material* m = in.material) {
        if (auto f = m->floats().find(name); f != m->floats().end()) {
            v.vector.x = f->second;
            v.origin = UniformValue::Origin::Material;
            return v;
        }
        if (auto i = m->ints().find(name); i != m->ints().end()) {
            // The int is kept beside its float copy because a float is exact only up to 2^24:
            // 16777217 would read back as 16777216.
            v.integer = i->second, v.isInt = true;
            v.vector.x = static_cast<float>(i->second);
            v.origin = UniformValue::Origin::Material;
            return v;
        }
        if (auto vec = m->vectors().find(name); vec != m->vectors().end()) {
            v.vector = vec->second;
            v.origin = UniformValue::Origin::Material;
            return v;
        }
        // A shader default ends the search, so a global of the same name is seen only by shaders
        // that declare none.
        if (const Shader* shader = m->shader.get()) {
            if (auto d = shader->defaults().find(name); d != shader->defaults().end()) {
                v.vector = d->second;
                v.origin = UniformValue::Origin::ShaderDefault;
                return v;
            }
        }
    }
    if (auto g = _globals.find(name); g != _globals.end()) {
        v.vector = g->second;
        v.origin = UniformValue::Origin::Global;
    } else if (EndsWith(name, SCALE_OFFSET_SUFFIX)) {
        v.vector = glm::vec4(1, 1, 0, 0);
        v.origin = UniformValue::Origin::ScaleOffsetDefault;
    }
    return v;
}

UniformValue UniformResolver::Resolve(const std::string& name, UniformRole role,
                                      const UniformInputs& in) const {
    // The origin of a texture: the copy's source or the material.
    auto textureOrigin = [&](const std::string& sampler, TextureId id) {
        if (!id) return UniformValue::Origin::Nothing;
        if (in.copySource && sampler == COPY_SOURCE_UNIFORM)
            return UniformValue::Origin::CopySource;
        // TextureFor returns only an id, so the source is inferred by comparing it with the
        // material's own texture; a different id must have come from the globals.
        const engine::Texture* own = in.material ? in.material->GetTexture(sampler) : nullptr;
        return own && own->deviceTexture() == id ? UniformValue::Origin::Material
                                                 : UniformValue::Origin::Global;
    };
    UniformValue v;
    switch (role) {
        case UniformRole::Value:
            return ResolveValue(name, in);
        case UniformRole::JointRows:
            v.isInt = true;
            // Each joint takes three vec4 rows, so 60 rows give 20 joints. An empty palette counts
            // 0 but still has origin Draw.
            v.integer = in.jointRows ? static_cast<int>(in.jointRows->size() / 3) : 0;
            v.vector.x = static_cast<float>(v.integer);
            v.origin = in.jointRows ? UniformValue::Origin::Draw : UniformValue::Origin::Nothing;
            return v;
        case UniformRole::Sampler:
            v.texture = TextureFor(name, in);
            v.origin = textureOrigin(name, v.texture);
            return v;
        case UniformRole::TexelSize: {
            const std::string sampler =
                name.substr(0, name.size() - std::strlen(TEXEL_SIZE_SUFFIX));
            v.texture = TextureFor(sampler, in);
            v.origin = textureOrigin(sampler, v.texture);
            // A missing texture counts as 1 by 1, which keeps the divisions below defined. A 256
            // by 128 texture gives (0.00390625, 0.0078125, 256, 128).
            const glm::vec2 size = v.texture ? glm::vec2(_sizes(v.texture)) : glm::vec2(1.0f);
            v.vector = glm::vec4(1.0f / size.x, 1.0f / size.y, size.x, size.y);
            return v;
        }
        case UniformRole::ObjectToWorld:
        case UniformRole::MatrixVP: {
            const glm::mat4* m =
                role == UniformRole::ObjectToWorld ? in.objectToWorld : in.matrixVP;
            if (m) v.matrix = *m, v.origin = UniformValue::Origin::Draw;
            return v;
        }
    }
    return v;
}

}  // namespace engine::render

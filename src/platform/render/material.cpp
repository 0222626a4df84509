/*
 * Stores a material's shader, named values and keywords, and answers lookups on them. Each kind of
 * value has its own map; floats and ints replace each other under one name and are converted on
 * reading, while a vector or texture of the same name stays beside them. Absent names read as zero
 * or nullptr instead of throwing. Objects are created in the current World, which Create and
 * CreateCopy require.
 */
#include "platform/render/material.h"

#include <cctype>

#include "platform/core/world.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace engine {

Material* Material::Create(Shader* shader, const std::string& name) {
    Material* m = World::Require().CreateObject<Material>();
    m->shader = shader;
    m->name = name;
    return m;
}

Material* Material::CreateCopy(const Material& other) {
    Material* m = World::Require().CreateObject<Material>();
    m->name = other.name;
    m->shader = other.shader;
    m->_floats = other._floats;
    m->_ints = other._ints;
    m->_vectors = other._vectors;
    // The maps are copied but the textures are not: both materials refer to the same ones, and
    // later sets on one do not show in the other.
    m->_textures = other._textures;
    m->_keywords = other._keywords;
    return m;
}

int Material::passCount() const {
    const Shader* s = shader.get();
    return s ? s->passCount() : 0;
}

// A name holds one kind of number: writing a float replaces an int of the same
// name and the other way round, so a shader never sees two values.
void Material::SetFloat(const std::string& name, float v) {
    _ints.erase(name);
    _floats[name] = v;
}
void Material::SetInt(const std::string& name, int v) {
    _floats.erase(name);
    _ints[name] = v;
}
void Material::SetVector(const std::string& name, const glm::vec4& v) {
    _vectors[name] = v;
}
void Material::SetColor(const std::string& name, const Color& c) {
    _vectors[name] = {c.r, c.g, c.b, c.a};
}
void Material::SetTexture(const std::string& name, Texture* t) {
    // A null texture still makes an entry, so HasProperty then says true while GetTexture gives
    // nullptr.
    _textures[name] = Ref<Texture>(t);
}

float Material::GetFloat(const std::string& name) const {
    if (auto it = _floats.find(name); it != _floats.end()) return it->second;
    if (auto it = _ints.find(name); it != _ints.end()) return static_cast<float>(it->second);
    return 0.0f;
}
int Material::GetInt(const std::string& name) const {
    if (auto it = _ints.find(name); it != _ints.end()) return it->second;
    // The cast drops the fraction towards zero: 2.7 reads as 2 and -2.7 as -2.
    if (auto it = _floats.find(name); it != _floats.end()) return static_cast<int>(it->second);
    return 0;
}
glm::vec4 Material::GetVector(const std::string& name) const {
    auto it = _vectors.find(name);
    return it == _vectors.end() ? glm::vec4(0.0f) : it->second;
}
Texture* Material::GetTexture(const std::string& name) const {
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second.get();
}
bool Material::HasProperty(const std::string& name) const {
    return _floats.count(name) || _ints.count(name) || _vectors.count(name) ||
           _textures.count(name);
}
bool Material::HasRequiredTextures() const {
    const Shader* s = shader.get();
    // Without a shader nothing is required, so the answer is true.
    if (!s) return true;
    for (const std::string& texture : s->requiredTextures())
        if (!GetTexture(texture)) return false;
    return true;
}

void Material::EnableKeyword(const std::string& k) {
    // Keywords become `#define` lines: only identifiers are accepted.
    bool ok = !k.empty() && !std::isdigit(static_cast<unsigned char>(k[0]));
    // FOG_2 passes, while 2FOG, FOG-2 and an empty keyword throw. The casts to unsigned char
    // matter because the cctype functions are undefined for negative values.
    for (char c : k) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!ok) throw EngineError("Material '" + name + "': keyword '" + k + "' is not an identifier");
    _keywords.insert(k);
}
void Material::DisableKeyword(const std::string& k) {
    _keywords.erase(k);
}
bool Material::IsKeywordEnabled(const std::string& k) const {
    return _keywords.count(k) != 0;
}
std::vector<std::string> Material::shaderKeywords() const {
    // The set is sorted, so the list does not depend on the order in which keywords were enabled.
    return {_keywords.begin(), _keywords.end()};
}

}  // namespace engine

#pragma once
// A material: a shader and named properties (floats, ints, vectors, textures)
// with shader keywords. Renderers share one material or hold their own copy.
#include <map>
#include <set>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/fwd.h"

namespace engine {

class Material : public Object {
  public:
    const char* ClassName() const override { return "Material"; }
    static Material* Create(Shader* shader, const std::string& name = "");
    // A copy with the same shader, properties and keywords.
    static Material* CreateCopy(const Material& other);

    Ref<Shader> shader;
    int passCount() const;

    void SetFloat(const std::string& name, float v);
    void SetInt(const std::string& name, int v);
    void SetVector(const std::string& name, const glm::vec4& v);
    void SetColor(const std::string& name, const Color& c);
    void SetTexture(const std::string& name, Texture* t);
    float GetFloat(const std::string& name) const;  // 0 when absent
    int GetInt(const std::string& name) const;
    glm::vec4 GetVector(const std::string& name) const;
    Texture* GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const;
    // Whether every texture the shader `#requires` is set (and not destroyed):
    // until then a mesh drawn through this material draws nothing.
    bool HasRequiredTextures() const;

    void EnableKeyword(const std::string& k);
    void DisableKeyword(const std::string& k);
    bool IsKeywordEnabled(const std::string& k) const;
    std::vector<std::string> shaderKeywords() const;

    // "_MainTex", the texture a copy binds its source to.
    Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* t) { SetTexture("_MainTex", t); }

    const std::map<std::string, float>& floats() const { return _floats; }
    const std::map<std::string, int>& ints() const { return _ints; }
    const std::map<std::string, glm::vec4>& vectors() const { return _vectors; }
    const std::map<std::string, Ref<Texture>>& textures() const { return _textures; }
    const std::set<std::string>& keywords() const { return _keywords; }

  private:
    std::map<std::string, float> _floats;
    std::map<std::string, int> _ints;
    std::map<std::string, glm::vec4> _vectors;
    std::map<std::string, Ref<Texture>> _textures;
    std::set<std::string> _keywords;
};

}  // namespace engine

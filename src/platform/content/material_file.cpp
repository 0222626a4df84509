/*
 * Turns a parsed material file into a Material: the root's keys are checked, the shader is found,
 * a Material is created on it, and the sections are then applied to it. A fault in one entry does
 * not stop the reading; it is added to the caller's problem list and the next entry is read, so
 * one load can report several. The length of that list decides the result: if it grew since entry,
 * the partly filled Material is destroyed and nullptr returned.
 */
#include "platform/content/material_file.h"

#include "platform/content/field_reader.h"
#include "platform/content/nearest_name.h"
#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/render/shader.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"

namespace engine::content {

namespace {

// The unknown-key message in ReadMaterialFile spells this list out by hand, so a key added here
// has to be added there too.
const std::vector<std::string> KEYS = {"shader", "floats",   "ints",    "vectors",
                                       "colors", "textures", "keywords"};

// Holds only references to the caller's library, file and problem list, so it must not outlive the
// call that made it.
struct MaterialReader {
    AssetLibrary& assets;
    const JsonFile& file;
    std::vector<Problem>& problems;

    void Fail(const std::string& pointer, std::string reason, bool atKey = false) {
        problems.push_back(file.At(pointer, std::move(reason), atKey));
    }
    // The object under `key`, or nullptr (absent, or not an object: a problem).
    const Json* Section(const std::string& key) {
        const Json& root = file.root();
        // Must come before the lookup below: on a const Json, operator[] does not insert a missing
        // key and its behaviour is undefined.
        if (!root.contains(key)) return nullptr;
        const Json& s = root[key];
        if (!s.is_object()) {
            Fail("/" + key,
                 "\"" + key + "\" is an object of property names and values, not " + Describe(s));
            return nullptr;
        }
        return &s;
    }

    // Looks the name up among the built-in shaders first and loads it as an asset only when that
    // fails. The `return Fail(...), nullptr` form records the problem and then yields the nullptr.
    Shader* ReadShader() {
        const Json& root = file.root();
        if (!root.contains("shader"))
            return Fail("", "a material needs \"shader\": a .glsl file or an engine shader"),
                   nullptr;
        const Json& s = root["shader"];
        if (!s.is_string())
            return Fail("/shader", "\"shader\" is a string, not " + Describe(s)), nullptr;
        const std::string name = s.get<std::string>();
        // Engine shaders ("Engine/Lit") and the effects' shaders ("Effects/noise")
        // are built in; anything else is a .glsl file of the content root.
        if (Shader* builtin = render::BuiltinShader(name)) return builtin;
        // Both prefixes are reserved, so a misspelt "Engine/Lt" ends here with a suggestion and is
        // not looked for as a file. `rfind(prefix, 0) == 0` is a "starts with" test.
        if (name.rfind("Engine/", 0) == 0 || name.rfind("Effects/", 0) == 0)
            return Fail("/shader", "there is no engine shader named '" + name + "'" +
                                       DidYouMean(name, render::BuiltinShaderNames())),
                   nullptr;
        // The lambda ties a reason given by the load to the "shader" line of this file, where the
        // author wrote the name.
        Object* o = assets.Load(
            name, problems, [&](const std::string& reason) { return file.At("/shader", reason); });
        if (!o) return nullptr;
        // The library returns a plain Object, so a path to another kind of asset, a picture for
        // example, is only caught by this cast.
        auto* shader = dynamic_cast<Shader*>(o);
        if (!shader) Fail("/shader", "'" + name + "' is a " + o->ClassName() + ", not a shader");
        return shader;
    }

    // A wrong entry is reported and skipped while the others are still set. The material may
    // therefore be incomplete on return, and ReadMaterialFile has to compare the problem count
    // before handing it out.
    void Apply(Material& m) {
        if (const Json* floats = Section("floats"))
            for (const auto& [k, v] : floats->items()) {
                if (v.is_number())
                    m.SetFloat(k, v.get<float>());
                else
                    Fail(JsonFile::Child("/floats", k), "wrong type for float property '" + k +
                                                            "': expected a number, found " +
                                                            Describe(v));
            }
        if (const Json* ints = Section("ints"))
            for (const auto& [k, v] : ints->items()) {
                // The value is compared as 64 bits before it is narrowed to int: 3000000000 is a
                // whole number but above INT32_MAX, so it is reported and not cut down. 4.0 is
                // refused as well, since JSON keeps it as a floating-point number.
                if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN &&
                    v.get<int64_t>() <= INT32_MAX)
                    m.SetInt(k, static_cast<int>(v.get<int64_t>()));
                else
                    Fail(JsonFile::Child("/ints", k), "wrong type for int property '" + k +
                                                          "': expected a whole number, found " +
                                                          Describe(v));
            }
        if (const Json* vectors = Section("vectors"))
            for (const auto& [k, v] : vectors->items()) {
                // Components not written stay 0: [0, 0.5] becomes (0, 0.5, 0, 0). The size test
                // also keeps the index below within the four components.
                glm::vec4 out(0.0f);
                bool ok = v.is_array() && v.size() >= 2 && v.size() <= 4;
                for (size_t i = 0; ok && i < v.size(); ++i)
                    ok = v[i].is_number(), out[int(i)] = ok ? v[i].get<float>() : 0;
                if (ok)
                    m.SetVector(k, out);
                else
                    Fail(JsonFile::Child("/vectors", k), "wrong type for vector property '" + k +
                                                             "': expected 2 to 4 numbers, found " +
                                                             Describe(v));
            }
        if (const Json* colors = Section("colors"))
            for (const auto& [k, v] : colors->items()) {
                // Alpha starts at 1, so the array [1, 0.5, 0] gives (1, 0.5, 0, 1). A string or an
                // array of another length leaves `ok` to the branches below.
                float c[4] = {1, 1, 1, 1};
                bool ok = false;
                if (v.is_string()) {
                    ok = FieldReader::ParseHexColour(v.get<std::string>(), c);
                } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
                    ok = true;
                    for (size_t i = 0; ok && i < v.size(); ++i)
                        ok = v[i].is_number(), c[i] = ok ? v[i].get<float>() : 0;
                }
                if (ok)
                    m.SetColor(k, Color{c[0], c[1], c[2], c[3]});
                else
                    Fail(JsonFile::Child("/colors", k),
                         "wrong type for colour property '" + k +
                             "': expected [r, g, b, a] or \"#RRGGBBAA\", "
                             "found " +
                             Describe(v));
            }
        if (const Json* textures = Section("textures"))
            for (const auto& [k, v] : textures->items()) {
                const std::string at = JsonFile::Child("/textures", k);
                // An explicit null sets the property to no texture, whereas a key left out does
                // not touch the property at all.
                if (v.is_null()) {
                    m.SetTexture(k, nullptr);
                    continue;
                }
                if (!v.is_string()) {
                    Fail(at, "a texture property is a path to a picture, not " + Describe(v));
                    continue;
                }
                Object* o =
                    assets.Load(v.get<std::string>(), problems,
                                [&](const std::string& reason) { return file.At(at, reason); });
                // Nothing is added here, because Load was itself given `problems` and the place to
                // report at.
                if (!o) continue;
                if (auto* t = dynamic_cast<Texture*>(o))
                    m.SetTexture(k, t);
                else
                    Fail(at, "'" + v.get<std::string>() + "' is a " + o->ClassName() +
                                 ", not a texture");
            }
        const Json& root = file.root();
        if (root.contains("keywords")) {
            const Json& kw = root["keywords"];
            // This return leaves Apply as a whole, which costs nothing only while keywords are the
            // last section read.
            if (!kw.is_array())
                return Fail("/keywords", "\"keywords\" is an array of names, not " + Describe(kw));
            for (size_t i = 0; i < kw.size(); ++i) {
                const std::string at = JsonFile::Child("/keywords", i);
                if (!kw[i].is_string()) {
                    Fail(at, "a keyword is a string, not " + Describe(kw[i]));
                    continue;
                }
                // EnableKeyword throws on a name it refuses; catching that here makes it a problem
                // of this one entry, and the keywords after it are still tried.
                try {
                    m.EnableKeyword(kw[i].get<std::string>());
                } catch (const EngineError&) {
                    Fail(at, "keyword '" + kw[i].get<std::string>() + "' is not an identifier");
                }
            }
        }
    }
};

}  // namespace

Material* ReadMaterialFile(AssetLibrary& assets, const JsonFile& file, const std::string& name,
                           std::vector<Problem>& problems) {
    // The list may already hold problems of other files, so growth is tested and not emptiness:
    // with 2 at entry, 2 at the end keeps the material and 3 drops it.
    const size_t before = problems.size();
    const Json& root = file.root();
    if (!root.is_object()) {
        problems.push_back(file.At("", "a material file holds an object, not " + Describe(root)));
        return nullptr;
    }
    MaterialReader reader{assets, file, problems};
    // Runs before the shader is read, so a misspelt "shadr" is reported both as an unknown key and
    // as a missing shader.
    for (const auto& [key, _] : root.items())
        if (std::find(KEYS.begin(), KEYS.end(), key) == KEYS.end())
            reader.Fail(JsonFile::Child("", key),
                        "unknown key '" + key +
                            "' in a material (keys: shader, floats, ints, vectors, colors, "
                            "textures, keywords)",
                        true);
    // Without a shader there is nothing to create the Material on, so the other sections go
    // unchecked until the shader is put right.
    Shader* shader = reader.ReadShader();
    if (!shader) return nullptr;
    Material* m = Material::Create(shader, name);
    reader.Apply(*m);
    if (problems.size() != before) {
        World::Require().Destroy(m);
        return nullptr;
    }
    return m;
}

}  // namespace engine::content

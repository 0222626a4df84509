/*
 * Turns a JSON reference such as {"asset": "car.glb#Wheel"} or {"primitive": "Cube"} into an
 * object that fits the field it stands in. ReferenceForm checks the keys first, and
 * ResolveAssetReference relies on that when it reads the value. It then gets the object from the
 * AssetLibrary, narrows it to a part or swaps in a companion where the field needs one, and checks
 * the type last. Faults go into the problem list with their place in the JSON, and the result is
 * then empty or nullptr.
 */
#include "platform/content/asset_references.h"

#include <algorithm>

#include "platform/render/mesh.h"

namespace engine::content {

namespace {
std::string List(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += (out.empty() ? "\"" : ", \"") + k + "\"";
    return out;
}
}  // namespace

// Returns the one key of `forms` that is present, or "" after any fault. It goes on past the first
// fault, so one call reports every bad key: with both "asset" and "primitive" given, the second
// one met is refused.
std::string ReferenceForm(const JsonFile& file, const Json& reference, const std::string& pointer,
                          const std::vector<std::string>& forms,
                          const std::vector<std::string>& extra, std::vector<Problem>& problems) {
    std::string found;
    bool ok = true;
    for (const auto& [key, _] : reference.items()) {
        const bool isForm = std::find(forms.begin(), forms.end(), key) != forms.end();
        const bool isExtra = std::find(extra.begin(), extra.end(), key) != extra.end();
        if (isForm && found.empty()) {
            found = key;
        } else if (isForm) {
            problems.push_back(file.At(
                JsonFile::Child(pointer, key),
                "a reference names one thing: both \"" + found + "\" and \"" + key + "\" are given",
                true));
            ok = false;
        } else if (!isExtra) {
            std::vector<std::string> all = forms;
            all.insert(all.end(), extra.begin(), extra.end());
            problems.push_back(file.At(
                JsonFile::Child(pointer, key),
                "unknown key '" + key + "' in a reference (keys: " + List(all) + ")", true));
            ok = false;
        }
    }
    if (found.empty()) {
        // An unknown key has named the keys already.
        if (ok) problems.push_back(file.At(pointer, "a reference needs one of " + List(forms)));
        return "";
    }
    // A form may have been found beside a refused key; the reference is still turned down as a
    // whole.
    return ok ? found : "";
}

// `object` must not be null, since the message asks for its class. A type without an accepts
// function refuses everything. The const_cast is there only because accepts takes a non-const
// pointer.
bool CheckAccepts(const JsonFile& file, const std::string& pointer, const FieldType& type,
                  const Object* object, const std::string& what, std::vector<Problem>& problems) {
    if (type.accepts && type.accepts(const_cast<Object*>(object))) return true;
    problems.push_back(file.At(
        pointer, WrongTypeFor(type, pointer) + ": " + what + " is a " + object->ClassName()));
    return false;
}

Object* ResolveAssetReference(AssetLibrary& assets, const JsonFile& file, const Json& reference,
                              const std::string& pointer, const FieldType& type,
                              std::vector<Problem>& problems) {
    const bool isAsset = reference.contains("asset");
    const std::string key = isAsset ? "asset" : "primitive";
    const std::string at = JsonFile::Child(pointer, key);
    // Reads through a const reference, which cannot add a missing key, so one of the two keys must
    // be present.
    const Json& value = reference[key];
    if (!value.is_string()) {
        problems.push_back(file.At(at, "\"" + key + "\" is a string, not " + Describe(value)));
        return nullptr;
    }
    const std::string name = value.get<std::string>();
    Object* o = nullptr;
    std::string what;
    if (isAsset) {
        // "file.glb#part": a part of a glTF file, of the kind the field takes.
        const size_t hash = name.find('#');
        // "car.glb#Wheel" splits at 7 into "car.glb" and "Wheel". Without '#' substr takes the
        // whole name; "car.glb#" gives an empty part, which means the first that fits.
        const std::string path = name.substr(0, hash);
        const std::string part = hash == std::string::npos ? "" : name.substr(hash + 1);
        o = assets.Load(path, problems,
                        [&](const std::string& reason) { return file.At(at, reason); });
        what = "asset '" + name + "'";
        const auto accepts = [&](Object* c) { return type.accepts && type.accepts(c); };
        // A written '#' always goes to Part, which also refuses it for files without parts.
        // Without one, Part is asked only if the file's main asset does not fit, so an animation
        // field can name just "car.glb".
        if (o && (hash != std::string::npos || (assets.HasParts(o) && !accepts(o)))) {
            std::string reason;
            o = assets.Part(o, part, accepts, reason);
            if (!o) {
                problems.push_back(file.At(at, "asset '" + path + "': " + reason));
                return nullptr;
            }
        }
    } else {
        o = assets.Primitive(name);
        if (!o) {
            std::string names;
            for (const std::string& n : AssetLibrary::PrimitiveNames())
                names += (names.empty() ? "" : ", ") + n;
            problems.push_back(
                file.At(at, "unknown primitive '" + name + "' (primitives: " + names + ")"));
        }
        what = "primitive '" + name + "'";
    }
    if (!o) return nullptr;
    // The companion is taken only when the asset itself does not fit: for an .exr file a Texture
    // field keeps the positions, while a Mesh field gets the mesh.
    if (Object* companion =
            assets.Companion(o, [&](Object* c) { return type.accepts && type.accepts(c); });
        companion && !(type.accepts && type.accepts(o)))
        return companion;
    return CheckAccepts(file, pointer, type, o, what, problems) ? o : nullptr;
}

Object* AssetReferences::ResolveReference(const Json& reference, const std::string& pointer,
                                          const FieldType& type, std::vector<Problem>& problems) {
    // An empty form has had its problem reported already, so nothing is added here.
    if (ReferenceForm(_file, reference, pointer, {"asset", "primitive"}, {}, problems).empty())
        return nullptr;
    return ResolveAssetReference(_assets, _file, reference, pointer, type, problems);
}

}  // namespace engine::content

/*
 * Turns paths written in content files into live objects and hands the same object to every later
 * request. A request goes through LoadOrExplain, which checks the path, the cache and the chain of
 * open files, then LoadFile, which picks a loader by file name and passes it a FileLoad. Through
 * that the loader reaches the library and the shared problem list, and may start further loads.
 * The maps hold ids, not pointers, so a lookup asks the World again and treats a vanished object
 * as absent. Between Begin and the outermost Commit or Rollback, new objects and map keys are also
 * listed so that they can be undone.
 */
#include "platform/content/asset_library.h"

#include <algorithm>

#include "platform/content/asset_references.h"
#include "platform/content/field_reader.h"
#include "platform/content/gltf_file.h"
#include "platform/content/image_file.h"
#include "platform/content/json_file.h"
#include "platform/content/material_file.h"
#include "platform/content/timeline_file.h"
#include "platform/content/vat_file.h"
#include "platform/core/content_limits.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/timeline/timeline_asset.h"

namespace engine::content {

namespace {

// "materials/glitch.material.json" -> "glitch".
std::string AssetName(const std::string& relative) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare file name is kept
    // whole. The cut is at the first dot: "a.b.png" becomes "a".
    std::string name = relative.substr(relative.rfind('/') + 1);
    return name.substr(0, name.find('.'));
}

// Gathers an object's described fields as a list for FieldReader. The entries point at the type
// and the member, so they are of use only while both exist.
struct Collector : FieldVisitor {
    std::vector<FieldEntry> out;
    void OnField(std::string_view name, const FieldType& type, void* member) override {
        out.push_back({std::string(name), &type, member});
    }
};

}  // namespace

// The file being loaded, as the loaders see it: the content's own loaders
// reach the library and the load's problems through it.
class AssetLibrary::FileLoad final : public AssetFile {
  public:
    FileLoad(AssetLibrary& assets, std::vector<Problem>& problems)
        : assets(assets), problems(problems) {}
    AssetLibrary& assets;
    std::vector<Problem>& problems;

    // The file's JSON, its syntax problems noted.
    JsonFile Json() {
        JsonFile file = JsonFile::Load(path, display);
        problems.insert(problems.end(), file.problems().begin(), file.problems().end());
        return file;
    }

    // Makes the object first, lists its fields with the addresses of their members, and lets
    // FieldReader fill those from the JSON. The caller gets a finished object or nullptr, never a
    // half-read one.
    Object* ReadDescribed(const char* kind, const std::function<Object*()>& make,
                          const std::function<void(Object*, FieldVisitor&)>& describe,
                          const std::function<void(Object*)>& validate) override {
        JsonFile file = Json();
        if (!file.root().is_object())
            return problems.push_back(
                       file.At("", "an asset file holds an object, not " + Describe(file.root()))),
                   nullptr;
        // Any problem added after this point, by the fields or by validate, costs the asset its
        // life. Problems that earlier files left in the shared list do not count against it.
        const size_t before = problems.size();
        Object* asset = make();
        Collector fields;
        describe(asset, fields);
        AssetReferences references(assets, file);
        FieldReader reader(file, problems, references);
        reader.ReadFields(fields.out, file.root(), "", kind);
        // validate runs only on fields that were read without a problem, so it need not cope with
        // half-filled objects or repeat faults already noted.
        if (problems.size() == before) {
            try {
                validate(asset);
            } catch (const EngineError& e) {
                // The added problem changes the count, so the test below destroys the object in
                // this case too.
                problems.push_back(file.At("", e.what()));
            }
        }
        if (problems.size() != before) {
            // The object is not in _added yet, since LoadOrExplain records only what a loader
            // returns. Rollback would not find it, so it has to go here.
            World::Require().Destroy(asset);
            return nullptr;
        }
        return asset;
    }
};

namespace {

// "shader 'x', line 12: reason" -> line 12, "reason".
Problem ShaderProblem(const std::string& display, const std::string& message) {
    Problem p;
    p.file = display;
    p.reason = message;
    const auto at = message.find("', line ");
    if (at != std::string::npos) {
        size_t end = at + 8;
        int line = 0;
        while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end])))
            line = line * 10 + (message[end++] - '0');
        // The digits may run to the end of the message; compare accepts a start equal to the size
        // and then just finds no match.
        if (line > 0 && message.compare(end, 2, ": ") == 0) {
            p.line = line;
            p.column = 1;
            p.reason = message.substr(end + 2);
        }
    }
    return p;
}

}  // namespace

const std::vector<std::string>& AssetLibrary::PrimitiveNames() {
    static const std::vector<std::string> names = {"Cube", "Quad", "Plane", "Sphere", "HalfSphere"};
    return names;
}

Mesh* AssetLibrary::Primitive(const std::string& name) {
    // A mesh that has since been destroyed does not resolve, so a new one is made below and
    // replaces the old id.
    if (auto it = _primitives.find(name); it != _primitives.end())
        if (auto* m = dynamic_cast<Mesh*>(_world.Resolve(it->second))) return m;
    Mesh* m = nullptr;
    if (name == "Cube") m = Mesh::Cube();
    if (name == "Quad") m = Mesh::Quad();
    if (name == "Plane") m = Mesh::Plane();
    if (name == "Sphere") m = Mesh::Sphere();
    if (name == "HalfSphere") m = Mesh::HalfSphere();
    if (!m) return nullptr;
    m->name = name;
    _primitives[name] = m->id();
    // Recorded only while a transaction is open. Otherwise a later Rollback would destroy a mesh
    // that was made before its transaction began.
    if (_depth > 0) _added.push_back(m->id()), _addedPrimitives.push_back(name);
    return m;
}

std::vector<std::pair<std::string, Object*>> AssetLibrary::Loaded() const {
    std::vector<std::pair<std::string, Object*>> out;
    // Entries of destroyed objects stay in the map and are merely passed over; a new load of the
    // path replaces them.
    for (const auto& [path, id] : _byPath)
        if (Object* o = _world.Resolve(id)) out.emplace_back(path, o);
    return out;
}

// Gives a text that leads back to the asset when read as a reference, as far as the part's names
// allow: a plain path, or "car.glb#Wheel" for a part.
std::string AssetLibrary::PathOf(const Object* asset) const {
    if (!asset) return "";
    for (const auto& [path, id] : _byPath)
        if (id == asset->id()) return path;
    // A part of a glTF file: the file's path, and the part's name unless it is
    // the first of its kind.
    for (const auto& [file, parts] : _parts)
        for (const PartEntry& p : parts) {
            if (p.id != asset->id()) continue;
            // When the file's own asset is gone it resolves to nullptr, which gives "" here, and
            // so the part has no path either.
            const std::string path = PathOf(ResolveId(file));
            if (path.empty()) return "";
            std::string found;
            const std::function<bool(Object*)> sameKind = [&](Object* o) {
                return o && std::string(o->ClassName()) == asset->ClassName();
            };
            // An empty name asks Part for the first part of this class. If that is the asset
            // itself, the plain path is enough, because a field of that kind finds the same part
            // without a name.
            if (Part(ResolveId(file), "", sameKind, found) == asset || p.names.empty()) return path;
            return path + "#" + p.names.front();
        }
    return "";
}

namespace {

// "AnimationClip" -> "animation", for messages about a glTF file's parts.
std::string KindWord(const Object* o) {
    const std::string c = o->ClassName();
    if (c == "AnimationClip") return "animation";
    if (c == "Mesh") return "mesh";
    if (c == "Skin") return "skin";
    return c;
}

}  // namespace

// Walks the parts in the order the glTF loader stored them: meshes, skins, then animations. A part
// may carry several names and any one of them matches. Names of fitting parts passed on the way
// are kept for the message.
Object* AssetLibrary::Part(const Object* asset, const std::string& name,
                           const std::function<bool(Object*)>& accepts, std::string& reason) const {
    auto it = asset ? _parts.find(asset->id()) : _parts.end();
    // The comma sets the reason first and then yields nullptr; the other refusals in this code are
    // written the same way.
    if (it == _parts.end()) return reason = "'#' names a part of a glTF file only", nullptr;
    std::vector<std::string> names;
    std::string kind;
    for (const PartEntry& p : it->second) {
        Object* o = ResolveId(p.id);
        if (!o || !accepts(o)) continue;
        if (name.empty()) return o;
        if (std::find(p.names.begin(), p.names.end(), name) != p.names.end()) return o;
        kind = KindWord(o);
        names.insert(names.end(), p.names.begin(), p.names.end());
    }
    // kind is set only by a fitting part with another name, so an empty kind means that nothing in
    // the file suits the field.
    if (kind.empty())
        return reason =
                   name.empty()
                       ? "the file holds no part of the field's kind"
                       : "the file holds no part of the field's kind, so none named '" + name + "'",
               nullptr;
    // Parts can share a name, and unique drops only neighbouring duplicates, so the list is sorted
    // first. The message then reads like "no animation 'Run' (animations: Idle, Walk)".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    return reason = "no " + kind + " '" + name + "' (" + kind + "s: " + list + ")", nullptr;
}

std::string AssetLibrary::PrimitiveNameOf(const Object* asset) const {
    if (!asset) return "";
    for (const auto& [name, id] : _primitives)
        if (id == asset->id()) return name;
    return "";
}

Object* AssetLibrary::ResolveId(ObjectId id) const {
    return _world.Resolve(id);
}

void AssetLibrary::Track(Object* object) {
    if (object && _depth > 0) _added.push_back(object->id());
}

// With two Begins open, the first Commit only lowers the depth from 2 to 1; the second reaches 0
// and clears the lists. The objects stay, and failed paths may be tried again. A call with no open
// transaction does nothing.
void AssetLibrary::Commit() {
    if (_depth == 0 || --_depth > 0) return;
    _added.clear();
    _addedPaths.clear();
    _addedPrimitives.clear();
    _failed.clear();
}

// An inner Rollback only counts down and destroys nothing. If the outer transaction then commits,
// the inner one's objects stay, so a failure must be passed on to the outer caller.
void AssetLibrary::Rollback() {
    if (_depth == 0 || --_depth > 0) return;
    for (const std::string& p : _addedPaths) _byPath.erase(p);
    for (const std::string& p : _addedPrimitives) _primitives.erase(p);
    // Newest first: a material goes before the shader it was made with.
    for (auto it = _added.rbegin(); it != _added.rend(); ++it) {
        _parts.erase(*it);
        // An object may be gone already, so its id is resolved again before it is destroyed.
        if (Object* o = _world.Resolve(*it)) _world.Destroy(o);
    }
    _added.clear();
    _addedPaths.clear();
    _addedPrimitives.clear();
    _failed.clear();
}

// A nullptr comes in two forms. With a reason, the reference itself is at fault and Load reports
// it at the place of the reference; with an empty reason, the problems are in the list already.
Object* AssetLibrary::LoadOrExplain(const std::string& authored, std::vector<Problem>& problems,
                                    std::string& reason) {
    const ResolvedPath path = _root.Resolve(authored);
    if (!path.ok) return reason = path.reason, nullptr;
    if (auto it = _byPath.find(path.relative); it != _byPath.end())
        if (Object* o = _world.Resolve(it->second)) return o;
    if (_failed.count(path.relative)) return nullptr;  // its problems are reported already
    // A path enters _byPath only after its load has ended, so a file still being read is not found
    // there. Without this test a reference back to it would start the same load again.
    if (_loading.Contains(path.relative))
        return reason = "a reference cycle: " + _loading.Through(path.relative) +
                        " (an asset cannot contain itself)",
               nullptr;
    if (_loading.depth() >= limits::MAX_ASSET_NESTING)
        return reason = "assets are nested more than " + std::to_string(limits::MAX_ASSET_NESTING) +
                        " deep (" + _loading.Through(path.relative) + ")",
               nullptr;
    const size_t before = problems.size();
    Object* o = _loading.Inside(path.relative, [&] { return LoadFile(path, problems, reason); });
    if (!o) {
        // Only failures that added problems are remembered. One with just a reason, such as a
        // missing file, is not, so each reference to it gets its own message.
        if (problems.size() != before) _failed[path.relative] = true;
        return nullptr;
    }
    _byPath[path.relative] = o->id();
    if (_depth > 0) _added.push_back(o->id()), _addedPaths.push_back(path.relative);
    return o;
}

Object* AssetLibrary::LoadFile(const ResolvedPath& path, std::vector<Problem>& problems,
                               std::string& reason) {
    const std::string& rel = path.relative;
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be examined is reported as
    // missing.
    if (!std::filesystem::exists(path.absolute, ec))
        return reason = "missing asset '" + rel + "': no such file", nullptr;
    if (!std::filesystem::is_regular_file(path.absolute, ec))
        return reason = "asset '" + rel + "' is not a file", nullptr;
    const TypeRegistry& types = TypeRegistry::Get();
    const AssetLoader* loader = types.FindLoader(rel);
    if (!loader) {
        std::string known;
        for (const std::string& suffix : types.LoaderSuffixes())
            known += (known.empty() ? "" : ", ") + suffix;
        return reason = "unknown asset kind of '" + rel + "' (known: " +
                        (known.empty() ? "none, no module has registered its formats" : known) +
                        ")",
               nullptr;
    }
    // Lives only for this call, so a loader must not keep a reference to it.
    FileLoad file(*this, problems);
    file.path = path.absolute;
    file.relative = rel;
    file.display = _root.Display(rel);
    file.name = AssetName(rel);
    try {
        return loader->load(file);
    } catch (const ContentError& e) {
        // A ContentError brings its own list of problems, which is passed on as it is; a plain
        // EngineError has only a text, which becomes one problem for the whole file.
        problems.insert(problems.end(), e.problems().begin(), e.problems().end());
    } catch (const EngineError& e) {
        Problem p;
        p.file = file.display;
        p.reason = e.what();
        problems.push_back(std::move(p));
    }
    return nullptr;
}

void AssetLibrary::RegisterFormats(TypeRegistry& types) {
    types.RegisterLoader({{".material.json"}, [](AssetFile& f) -> Object* {
                              // The cast holds because LoadFile passes its loaders a FileLoad.
                              // Calling this loader with another kind of AssetFile would be
                              // undefined behaviour.
                              auto& file = static_cast<FileLoad&>(f);
                              return ReadMaterialFile(file.assets, file.Json(), file.name,
                                                      file.problems);
                          }});
    types.RegisterLoader({{".timeline.json"}, [](AssetFile& f) -> Object* {
                              auto& file = static_cast<FileLoad&>(f);
                              return ReadTimelineFile(file.assets, file.Json(), file.name,
                                                      file.problems);
                          }});
    types.RegisterLoader({{".glsl"}, [](AssetFile& f) -> Object* {
                              auto& file = static_cast<FileLoad&>(f);
                              std::string text, error;
                              if (!ReadTextFile(file.path, text, error)) throw EngineError(error);
                              try {
                                  Shader* s = Shader::FromSource(text, file.relative);
                                  s->name = file.relative;
                                  return s;
                              } catch (const EngineError& e) {
                                  // Caught here and not left to LoadFile, so that the line number
                                  // inside the message becomes the problem's line.
                                  file.problems.push_back(ShaderProblem(file.display, e.what()));
                                  return nullptr;
                              }
                          }});
    types.RegisterLoader({{".png", ".jpg", ".jpeg"}, [](AssetFile& file) -> Object* {
                              Image image;
                              std::string error;
                              if (!ReadImageFile(file.path, image, error)) throw EngineError(error);
                              return Texture::Create(image, file.name);
                          }});
    types.RegisterLoader({{".gltf", ".glb"}, [](AssetFile& f) -> Object* {
                              auto& file = static_cast<FileLoad&>(f);
                              AssetLibrary& assets = file.assets;
                              std::string error;
                              GltfFile gltf;
                              if (!ReadGltfFile(assets._root, file.path, file.name, gltf, error))
                                  throw EngineError(error);
                              std::vector<PartEntry> parts;
                              Object* main = nullptr;
                              // The order of this list decides which object stands for the file:
                              // the first mesh, else the first skin, else the first animation.
                              for (auto* kind : {&gltf.meshes, &gltf.skins, &gltf.animations})
                                  for (GltfPart& p : *kind) {
                                      if (!main) main = p.object;
                                      // The main object is recorded by LoadOrExplain when it is
                                      // returned; the others are known only here and would outlive
                                      // a Rollback if not tracked.
                                      if (p.object != main) assets.Track(p.object);
                                      parts.push_back({p.object->id(), std::move(p.names)});
                                  }
                              // The main object is in its own list too, so Part can find it by
                              // name like the others.
                              assets._parts[main->id()] = std::move(parts);
                              return main;
                          }});
    types.RegisterLoader({{".exr"}, [](AssetFile& f) -> Object* {
                              auto& file = static_cast<FileLoad&>(f);
                              AssetLibrary& assets = file.assets;
                              VatAnimation animation = LoadVatFiles(file.path);
                              animation.positions->name = file.name;
                              if (animation.mesh) {
                                  animation.mesh->name = file.name;
                                  // Only the positions texture is returned, so the mesh must be
                                  // tracked by hand. The companion entry is what lets a Mesh field
                                  // name the same file.
                                  assets.Track(animation.mesh);
                                  assets._companions[animation.positions->id()] =
                                      animation.mesh->id();
                              }
                              return animation.positions;
                          }});
}

}  // namespace engine::content

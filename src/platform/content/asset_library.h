#pragma once
// The assets of one World, by path relative to the content root: each file is
// loaded once and shared by every reference to it. The kind follows the name,
// by the loaders the modules register (core/asset_loader.h): the content's own
// (RegisterFormats), the animation's and the media's:
//
//     *.material.json    Material (material_file.h)
//     *.clip.json        AnimationClip (its described fields; anim's)
//     *.controller.json  AnimatorController (its described fields; anim's)
//     *.timeline.json    TimelineAsset (timeline_file.h)
//     *.glsl             Shader (the pass format of render/shader.h)
//     *.png *.jpg *.jpeg Texture
//     *.gltf *.glb       Mesh, Skin, AnimationClip: every part of the file
//                        (gltf_file.h); the file's asset is its first mesh
//                        (else skin, else animation), and Part() finds the
//                        others by kind and name
//     *.wav              AudioClip (media's)
//     *.ogg *.mp3 *.flac *.m4a *.opus
//                        AudioClip (decoded by FFmpeg; media's)
//     *.mp4 *.m4v *.mov *.mkv *.webm
//                        VideoClip (checked by decoding its first frame;
//                        media's)
//     *.exr              Texture: a vertex animation's float positions, read
//                        with its sidecar (vat_file.h); the same path in a
//                        Mesh field gives the animated mesh in its first
//                        frame's pose, made from the sidecar's triangles
//
// Primitive meshes ("Cube", "Quad", "Plane", "Sphere", "HalfSphere") are
// shared by name the same way.
//
// Loads run in transactions: what a failed load brought in is destroyed again
// (Rollback), so a refused scene leaves no trace in the World.
//
// Asset files name other assets (a timeline its clips, a material its
// shader), so a load may start others inside it. A reference back to a file
// still being loaded (a timeline whose clip names the timeline itself, or a
// chain that comes back) is refused with the chain of files, and so is a
// chain deeper than limits::MAX_ASSET_NESTING: either would otherwise recurse
// without end.
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/content/content_root.h"
#include "platform/content/load_chain.h"
#include "platform/content/problem.h"
#include "platform/core/fwd.h"
#include "platform/core/ref.h"
#include "platform/render/fwd.h"

namespace engine::content {

class AssetLibrary {
  public:
    AssetLibrary(World& world, const ContentRoot& root) : _world(world), _root(root) {}
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    // The asset at `authored` (a path as written in a content file). On failure
    // returns nullptr and adds problems: `refused(reason)` for a fault of the
    // reference itself (refused path, missing file, unknown kind), the asset
    // file's own problems otherwise (reported once per load).
    template <class Refuse>
    Object* Load(const std::string& authored, std::vector<Problem>& problems, Refuse&& refused) {
        std::string reason;
        Object* o = LoadOrExplain(authored, problems, reason);
        if (!o && !reason.empty()) problems.push_back(refused(reason));
        return o;
    }
    // The asset loaded with `asset` from the same file that `accepts` takes
    // (the mesh of a vertex animation), or nullptr.
    template <class Accepts>
    Object* Companion(const Object* asset, Accepts&& accepts) const {
        if (!asset) return nullptr;
        auto it = _companions.find(asset->id());
        if (it == _companions.end()) return nullptr;
        Object* o = ResolveId(it->second);
        return o && accepts(o) ? o : nullptr;
    }
    // The part of a glTF file asset (`asset` as Load returned it) that
    // `accepts` takes, named `name` ("" for the first such part); nullptr with
    // `reason` set when there is none, or `asset` is not of a glTF file.
    Object* Part(const Object* asset, const std::string& name,
                 const std::function<bool(Object*)>& accepts, std::string& reason) const;
    bool HasParts(const Object* asset) const { return asset && _parts.count(asset->id()); }
    // nullptr for a name that is not a primitive.
    Mesh* Primitive(const std::string& name);
    static const std::vector<std::string>& PrimitiveNames();

    // Every asset loaded from a file and still alive, with its root-relative
    // path, in path order.
    std::vector<std::pair<std::string, Object*>> Loaded() const;
    // The root-relative path an asset was loaded from, or "" (writers use it).
    std::string PathOf(const Object* asset) const;
    // The primitive name of a shared primitive mesh, or "".
    std::string PrimitiveNameOf(const Object* asset) const;

    // Transactions nest; only the outermost one commits or rolls back.
    void Begin() { ++_depth; }
    void Commit();
    void Rollback();
    // Objects made during the open transaction that Rollback must destroy
    // (templates, staging nodes); their ids are kept, not the pointers.
    void Track(Object* object);

    const ContentRoot& root() const { return _root; }
    World& world() const { return _world; }

    // The content's own file formats: materials, timelines, shaders, pictures,
    // glTF files and vertex animations (content::RegisterTypes registers them).
    static void RegisterFormats(TypeRegistry& types);

  private:
    class FileLoad;
    Object* LoadOrExplain(const std::string& authored, std::vector<Problem>& problems,
                          std::string& reason);
    Object* LoadFile(const ResolvedPath& path, std::vector<Problem>& problems, std::string& reason);
    Object* ResolveId(ObjectId id) const;
    World& _world;
    const ContentRoot& _root;
    std::map<std::string, ObjectId> _byPath;             // relative path -> asset
    std::map<std::string, ObjectId> _primitives;         // name -> mesh
    std::unordered_map<ObjectId, ObjectId> _companions;  // asset -> the other asset of its file
    struct PartEntry {
        ObjectId id;
        std::vector<std::string> names;
    };
    std::unordered_map<ObjectId, std::vector<PartEntry>>
        _parts;                           // a glTF file's asset -> its parts
    std::map<std::string, bool> _failed;  // paths that failed in this transaction
    std::vector<ObjectId> _added;         // made in this transaction
    std::vector<std::string> _addedPaths, _addedPrimitives;
    LoadChain _loading;
    int _depth = 0;
};

}  // namespace engine::content

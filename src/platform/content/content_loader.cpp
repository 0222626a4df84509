/*
 * Turns content paths into live scenes, shared templates or a sorted list of problems. A path is
 * resolved against the root, its JSON is read and a SceneBuilder makes the nodes; templates met on
 * the way come back in through TemplateFor and add to the same problem list. The build helpers add
 * to that list rather than throw, and a list that is not empty refuses the load. Begin opens a
 * transaction over the assets and the template map, which a Commit or Rollback must close. Checks
 * build in the same way but end in Rollback.
 */
#include "platform/content/content_loader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/content/json_file.h"
#include "platform/content/scene_builder.h"
#include "platform/core/content_limits.h"
#include "platform/core/world.h"

namespace engine::content {

namespace {

Problem FileProblem(std::string file, std::string reason) {
    Problem p;
    p.file = std::move(file);
    p.reason = std::move(reason);
    return p;
}

// Reads a file as JSON, adding its problems; false when it cannot be used.
bool LoadJson(const ContentRoot& root, const std::string& relative, std::vector<Problem>& problems,
              std::optional<JsonFile>& out) {
    try {
        out.emplace(JsonFile::Load(root.directory() / relative, root.Display(relative)));
        // A usable file can bring problems too, so true does not mean that nothing was added;
        // callers that must refuse look at the list.
        problems.insert(problems.end(), out->problems().begin(), out->problems().end());
        return true;
    } catch (const ContentError& e) {
        problems.insert(problems.end(), e.problems().begin(), e.problems().end());
        return false;
    }
}

}  // namespace

std::vector<Problem> SortProblems(std::vector<Problem> problems) {
    // Ranks and repeats by hash, so that a file with a problem on each of
    // many nodes costs their number, not its square.
    std::unordered_map<std::string, size_t> rankOf;
    // A file's rank is the map's size before it goes in, and try_emplace leaves a known file's
    // rank alone: problems in b, a, b give b rank 0 and a rank 1, so b's come first.
    for (const Problem& p : problems) rankOf.try_emplace(p.file, rankOf.size());
    std::stable_sort(problems.begin(), problems.end(), [&](const Problem& a, const Problem& b) {
        const size_t ra = rankOf.at(a.file), rb = rankOf.at(b.file);
        if (ra != rb) return ra < rb;
        // Problems without a line (pointer only, whole file) keep their order, first.
        if (a.line != b.line) return a.line < b.line;
        return a.column < b.column;
    });
    std::unordered_set<std::string> seen;
    std::vector<Problem> out;
    for (Problem& p : problems) {
        std::string key = p.file + '\0' + std::to_string(p.line) + ':' + std::to_string(p.column) +
                          '\0' + p.pointer + '\0' + p.reason;
        if (seen.insert(std::move(key)).second) out.push_back(std::move(p));
    }
    return out;
}

std::string SceneIndex::FileOf(const std::string& name) const {
    for (const auto& [n, f] : scenes)
        if (n == name) return f;
    return "";
}

// The members are built in the order the class declares them: _root before _assets, which is given
// it, and _loan last. Being last, _loan is also destroyed first, so the other members are still
// whole when the loan ends.
ContentLoader::ContentLoader(World& world, const std::filesystem::path& root)
    : _world(world),
      _root(root),
      _assets(world, _root),
      _loan(world.context().lend<ContentLoader>(*this)) {}

ContentLoader* ContentLoader::Of(const World& world) {
    return world.context().find<ContentLoader>();
}

void ContentLoader::Begin() {
    ++_depth;
    _assets.Begin();
}

void ContentLoader::Commit() {
    _assets.Commit();
    // An inner commit leaves the template lists alone, since the outer transaction may still fail:
    // from depth 2 it goes to 1 and returns, and a later outer Rollback still finds the paths
    // added since the first Begin.
    if (--_depth > 0) return;
    _addedTemplates.clear();
    _failedTemplates.clear();
}

void ContentLoader::Rollback() {
    _assets.Rollback();
    if (--_depth > 0) return;
    for (const std::string& t : _addedTemplates) _templates.erase(t);
    _addedTemplates.clear();
    _failedTemplates.clear();
}

void ContentLoader::Throw(std::vector<Problem> problems) const {
    throw ContentError(SortProblems(std::move(problems)));
}

// Tells the kind by the top-level keys: "root" without "nodes" is a template, and anything else
// that can be read is a scene, even an array or an object with neither key, so that StageScene
// words the problem. The file is read again for the build, so problems from reading it are added
// twice until SortProblems drops the repeats.
ContentLoader::FileKind ContentLoader::KindOf(const std::string& relative,
                                              std::vector<Problem>& problems) {
    std::optional<JsonFile> file;
    if (!LoadJson(_root, relative, problems, file)) return FileKind::Unknown;
    const Json& j = file->root();
    if (j.is_object() && j.contains("root") && !j.contains("nodes")) return FileKind::Template;
    return FileKind::Scene;
}

// Leaves `staging` untouched when it returns before a node is made, so callers set it to nullptr
// first. Unknown keys add problems but do not stop the build, so one pass also finds the faults
// inside the nodes.
std::vector<Node*> ContentLoader::StageScene(const std::string& relative,
                                             std::vector<Problem>& problems, Node*& staging) {
    std::optional<JsonFile> file;
    if (!LoadJson(_root, relative, problems, file)) return {};
    const Json& j = file->root();
    if (!j.is_object()) {
        problems.push_back(
            file->At("", "a scene file holds an object {\"nodes\": [...]}, not " + Describe(j)));
        return {};
    }
    for (const auto& [key, _] : j.items())
        if (key != "nodes")
            problems.push_back(file->At(
                JsonFile::Child("", key),
                key == "root" ? "\"root\" makes a template file: a scene file has \"nodes\""
                              : "unknown key '" + key + "' in a scene file (keys: nodes)",
                true));
    if (!j.contains("nodes")) {
        problems.push_back(file->At("", "a scene file needs \"nodes\": an array of root nodes"));
        return {};
    }
    staging = _world.CreateTemplateNode("Staging:" + relative);
    _assets.Track(staging);
    SceneBuilder builder(*this, *file, problems);
    std::vector<Node*> roots = builder.BuildNodes(j["nodes"], "/nodes", staging);
    builder.SetRoots(roots);
    // Read after the nodes are built and the roots are set, so a field may refer to a node that
    // stands later in the file.
    builder.ReadFields();
    return roots;
}

// Can return the root even when problems were found, and marks failure by the path in
// _failedTemplates instead. Any growth of the list counts, also from a template or asset it refers
// to: a list of 2 on entry and 3 at the end is a failure.
Node* ContentLoader::BuildTemplate(const std::string& relative, std::vector<Problem>& problems) {
    const size_t before = problems.size();
    std::optional<JsonFile> file;
    Node* root = nullptr;
    if (LoadJson(_root, relative, problems, file)) {
        const Json& j = file->root();
        if (!j.is_object()) {
            problems.push_back(file->At(
                "", "a template file holds an object {\"root\": {...}}, not " + Describe(j)));
        } else {
            for (const auto& [key, _] : j.items())
                if (key != "root")
                    problems.push_back(file->At(
                        JsonFile::Child("", key),
                        key == "nodes"
                            ? "\"nodes\" makes a scene file: a template file has one \"root\" node"
                            : "unknown key '" + key + "' in a template file (keys: root)",
                        true));
            if (!j.contains("root")) {
                problems.push_back(
                    file->At("", "a template file needs \"root\": its one root node"));
            } else {
                SceneBuilder builder(*this, *file, problems);
                root = builder.BuildNode(j["root"], "/root", nullptr);
                if (root) {
                    // Known from here on, so the template's own fields (and those of
                    // templates it refers to) may refer back to it.
                    _templates[relative] = root->id();
                    _addedTemplates.push_back(relative);
                    builder.SetRoots({root});
                    builder.ReadFields();
                }
            }
        }
    }
    if (problems.size() != before) _failedTemplates.insert(relative);
    return root;
}

Node* ContentLoader::TemplateFor(const std::string& authored, std::vector<Problem>& problems,
                                 const std::function<Problem(const std::string&)>& refused) {
    const ResolvedPath path = _root.Resolve(authored);
    if (!path.ok) return problems.push_back(refused(path.reason)), nullptr;
    // This also finds a template still being built, which is what ends a cycle. An id that no
    // longer gives a node falls through, and the file is built again.
    if (auto it = _templates.find(path.relative); it != _templates.end())
        if (auto* n = dynamic_cast<Node*>(_world.Resolve(it->second))) return n;
    // Reached only without a live root for the path; a file that failed in this transaction is not
    // read again, so its problems are not added a second time for each reference.
    if (_failedTemplates.count(path.relative)) return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path.absolute, ec))
        return problems.push_back(
                   refused("missing template '" + path.relative + "': no such file")),
               nullptr;
    // A template is known before its fields are read, so templates that name
    // each other meet no cycle; a chain of distinct ones is still bounded, as
    // each link is built inside the one before.
    if (_building.depth() >= limits::MAX_ASSET_NESTING)
        return problems.push_back(refused("templates are nested more than " +
                                          std::to_string(limits::MAX_ASSET_NESTING) + " deep (" +
                                          _building.Through(path.relative) + ")")),
               nullptr;
    // A template with problems is reported in its own file; the references to it
    // would only repeat them.
    Node* root =
        _building.Inside(path.relative, [&] { return BuildTemplate(path.relative, problems); });
    // Checked by path, since BuildTemplate can hand back a root whose fields had problems, which
    // this call must not pass on.
    return _failedTemplates.count(path.relative) ? nullptr : root;
}

Node* ContentLoader::LoadTemplate(const std::string& path) {
    std::vector<Problem> problems;
    Begin();
    Node* root = TemplateFor(path, problems,
                             [&](const std::string& reason) { return FileProblem(path, reason); });
    if (!problems.empty() || !root) {
        Rollback();
        Throw(std::move(problems));
    }
    Commit();
    return root;
}

std::vector<Node*> ContentLoader::LoadScene(const std::string& path) {
    return LoadScene(path, *_world.activeScene());
}

std::vector<Node*> ContentLoader::LoadScene(const std::string& path, Scene& scene) {
    std::vector<Problem> problems;
    const ResolvedPath resolved = _root.Resolve(path);
    if (!resolved.ok) Throw({FileProblem(path, resolved.reason)});
    Begin();
    Node* staging = nullptr;
    std::vector<Node*> staged = StageScene(resolved.relative, problems, staging);
    if (!problems.empty()) {
        Rollback();
        Throw(std::move(problems));
    }
    std::vector<Node*> live;
    try {
        // Copied together, so that references between the roots hold; nothing
        // wakes before the whole scene exists.
        live = _world.CopyTrees(staged, nullptr, &scene);
    } catch (const std::exception& e) {
        Rollback();
        Throw({FileProblem(_root.Display(resolved.relative), e.what())});
    }
    _world.Destroy(staging);
    // Committed before anything wakes: a behaviour that loads content as it
    // wakes starts a load of its own, which must be able to roll back alone.
    Commit();
    for (Node* root : live) _world.WakeTree(root);
    return live;
}

std::vector<Problem> ContentLoader::Check(const std::string& path, const Inspection& inspect) {
    return CheckAs(path, false, inspect);
}

std::vector<Problem> ContentLoader::CheckScene(const std::string& path, const Inspection& inspect) {
    return CheckAs(path, true, inspect);
}

std::vector<Problem> ContentLoader::CheckAs(const std::string& path, bool sceneOnly,
                                            const Inspection& inspect) {
    std::vector<Problem> problems;
    const ResolvedPath resolved = _root.Resolve(path);
    if (!resolved.ok) return {FileProblem(path, resolved.reason)};
    Begin();
    ObjectId previous;
    FileKind kind = KindOf(resolved.relative, problems);
    // Building it as a scene makes StageScene report the "root" key and the absent "nodes", where
    // a template build could find nothing wrong.
    if (sceneOnly && kind == FileKind::Template) kind = FileKind::Scene;
    if (kind == FileKind::Template) {
        // Checked afresh even when loaded before: the file may have changed.
        if (auto cached = _templates.find(resolved.relative); cached != _templates.end()) {
            previous = cached->second;
            // Taken out so that no reference met while the nodes are built finds the old root;
            // `previous` keeps its id.
            _templates.erase(cached);
        }
        BuildTemplate(resolved.relative, problems);
    } else if (kind == FileKind::Scene) {
        Node* staging = nullptr;
        StageScene(resolved.relative, problems, staging);
    }
    if (inspect && kind != FileKind::Unknown) inspect(problems);
    Rollback();
    // Put back only after Rollback, which erases by path the templates added: the fresh build was
    // added under this same path, so an earlier restore would be erased with it.
    if (!previous.IsEmpty()) _templates[resolved.relative] = previous;
    return SortProblems(std::move(problems));
}

SceneIndex ContentLoader::ReadIndex() const {
    std::vector<Problem> problems;
    SceneIndex index = ReadIndex(problems);
    if (!problems.empty()) Throw(std::move(problems));
    return index;
}

SceneIndex ContentLoader::ReadIndex(std::vector<Problem>& problems) const {
    std::optional<JsonFile> file;
    SceneIndex index;
    if (!LoadJson(_root, INDEX_FILE, problems, file)) return index;
    const Json& j = file->root();
    if (!j.is_object()) {
        problems.push_back(file->At(
            "", "the scenes index holds an object {\"scenes\": {name: file}}, not " + Describe(j)));
        return index;
    }
    for (const auto& [key, _] : j.items())
        if (key != "start" && key != "scenes")
            problems.push_back(file->At(
                JsonFile::Child("", key),
                "unknown key '" + key + "' in the scenes index (keys: start, scenes)", true));
    if (!j.contains("scenes") || !j["scenes"].is_object()) {
        problems.push_back(
            file->At(j.contains("scenes") ? "/scenes" : "",
                     "the scenes index needs \"scenes\": an object of scene names and files"));
        return index;
    }
    for (const auto& [name, value] : j["scenes"].items()) {
        const std::string at = JsonFile::Child("/scenes", name);
        if (!value.is_string()) {
            problems.push_back(file->At(at, "a scene's file is a path, not " + Describe(value)));
            continue;
        }
        const ResolvedPath p = _root.Resolve(value.get<std::string>());
        if (!p.ok) {
            problems.push_back(file->At(at, p.reason));
            continue;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p.absolute, ec)) {
            problems.push_back(
                file->At(at, "scene '" + name + "': no such file '" + p.relative + "'"));
            continue;
        }
        index.scenes.emplace_back(name, p.relative);
    }
    // Checked against the names in the file, not against index.scenes: a start scene whose entry
    // was skipped above has its problem already, so it gets no second one. index.start can then
    // name a scene for which FileOf gives "".
    if (j.contains("start")) {
        const Json& s = j["start"];
        if (!s.is_string())
            problems.push_back(
                file->At("/start", "\"start\" is the name of a scene, not " + Describe(s)));
        else if (!j["scenes"].contains(s.get<std::string>()))
            problems.push_back(file->At(
                "/start", "the start scene '" + s.get<std::string>() + "' is not in \"scenes\""));
        else
            index.start = s.get<std::string>();
    }
    return index;
}

void ContentLoader::InstallSceneLoader() {
    // The lambda holds `this`, so the loader must be alive whenever the World calls it. The index
    // is read anew on each call, so a changed index file counts without a new loader, and a
    // problem in any of its entries refuses the load.
    _world.SetSceneLoader([this](World&, Scene& scene) {
        const SceneIndex index = ReadIndex();
        const std::string file = index.FileOf(scene.name);
        if (file.empty()) {
            std::string names;
            for (const auto& [n, _] : index.scenes) names += (names.empty() ? "" : ", ") + n;
            Throw({FileProblem(_root.Display(INDEX_FILE),
                               "no scene named '" + scene.name + "' (scenes: " + names + ")")});
        }
        LoadScene(file, scene);
    });
}

std::string ContentLoader::TemplatePathOf(const Node* root) const {
    if (!root) return "";
    // The map is keyed by path, so the way back from a root is a walk over the entries, comparing
    // ids.
    for (const auto& [path, id] : _templates)
        if (id == root->id()) return path;
    return "";
}

}  // namespace engine::content

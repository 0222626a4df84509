#pragma once
// ContentLoader: a World's authored content, read from one content root.
// Scene files and template files (docs/scene-format.md) are loaded with
// everything they refer to; assets and templates are loaded once per path
// and shared.
//
// A load checks everything before anything runs: the file is built in the
// World's template store (where nothing wakes), every problem of the file
// and of the files it refers to is collected, and only a load without
// problems is copied into the live scene, where it wakes root by root. A
// refused load throws ContentError with all its problems and leaves nothing
// behind (templates and assets it brought in are destroyed again).
//
// The program makes one loader per World; it lends itself to the World's
// context for as long as it lives.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/asset_library.h"
#include "platform/content/content_root.h"
#include "platform/content/load_chain.h"
#include "platform/content/problem.h"
#include "platform/core/fwd.h"
#include "platform/core/registration.h"

namespace engine::content {

// The scenes index: the content root's "scenes.json",
// {"start": "Hello", "scenes": {"Hello": "scenes/hello.scene.json", ...}}.
struct SceneIndex {
    std::string start;  // "" when the index names none
    std::vector<std::pair<std::string, std::string>>
        scenes;  // name -> root-relative file, in file order
    // The file of a scene, or "".
    std::string FileOf(const std::string& name) const;
};

class ContentLoader {
  public:
    static constexpr const char* INDEX_FILE = "scenes.json";

    ContentLoader(World& world, const std::filesystem::path& root);
    ContentLoader(const ContentLoader&) = delete;
    ContentLoader& operator=(const ContentLoader&) = delete;
    // The loader installed on `world`, or nullptr.
    static ContentLoader* Of(const World& world);

    World& world() const { return _world; }
    const ContentRoot& root() const { return _root; }
    AssetLibrary& assets() { return _assets; }

    // A scene file (root-relative) into `scene`; returns its live roots.
    std::vector<Node*> LoadScene(const std::string& path, Scene& scene);
    // The same into the World's active scene.
    std::vector<Node*> LoadScene(const std::string& path);
    // A template file, once per path: its root node in the template store.
    Node* LoadTemplate(const std::string& path);
    // Called by Check while what the file brought in is still loaded (assets
    // are in assets()), to add problems of its own.
    using Inspection = std::function<void(std::vector<Problem>&)>;
    // Loads a scene or template file with all it refers to, keeps nothing, and
    // returns every problem found (none: the file is fine). A file that is not
    // yet known is reported as such, so a caller can name files on the command
    // line.
    std::vector<Problem> Check(const std::string& path, const Inspection& inspect = {});
    // The same for a file that must be a scene file (one the scenes index lists).
    std::vector<Problem> CheckScene(const std::string& path, const Inspection& inspect = {});

    // The scenes index; throws ContentError when it is missing or bad.
    SceneIndex ReadIndex() const;
    // The same, adding its problems to `problems`: the entries that are fine
    // are kept (none when the file cannot be read at all).
    SceneIndex ReadIndex(std::vector<Problem>& problems) const;
    // World::LoadSceneAdditive(name) then loads the index's file for `name`.
    void InstallSceneLoader();

    // The template file a template root came from, or "" (writers use it).
    std::string TemplatePathOf(const Node* root) const;

    // For the scene builder: the root of the template at `authored`, loading
    // it when needed. nullptr with problems added, `refused(reason)` for a
    // fault of the reference itself.
    Node* TemplateFor(const std::string& authored, std::vector<Problem>& problems,
                      const std::function<Problem(const std::string&)>& refused);

  private:
    enum class FileKind { Scene, Template, Unknown };
    void Begin();
    void Commit();
    void Rollback();
    // Builds a scene file in a staging node of the template store; returns the
    // staged roots (problems added on failure). `staging` receives the node.
    std::vector<Node*> StageScene(const std::string& relative, std::vector<Problem>& problems,
                                  Node*& staging);
    Node* BuildTemplate(const std::string& relative, std::vector<Problem>& problems);
    FileKind KindOf(const std::string& relative, std::vector<Problem>& problems);
    std::vector<Problem> CheckAs(const std::string& path, bool sceneOnly,
                                 const Inspection& inspect);
    [[noreturn]] void Throw(std::vector<Problem> problems) const;

    World& _world;
    ContentRoot _root;
    AssetLibrary _assets;
    std::map<std::string, ObjectId> _templates;  // relative path -> template root
    std::set<std::string> _failedTemplates;      // in the open transaction
    std::vector<std::string> _addedTemplates;    // in the open transaction
    LoadChain _building;                         // templates being built
    int _depth = 0;
    Registration _loan;
};

// Problems in the order an author reads them: file by file (in order of
// first appearance), then by line and column; repeats removed.
std::vector<Problem> SortProblems(std::vector<Problem> problems);

}  // namespace engine::content

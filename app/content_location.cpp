/*
 * Works out which content root and scene file a command line argument means. Locate tries the
 * argument as a folder, then as a file, then as a name in the given root's index; LocateScene
 * wraps it for commands, printing the fault and setting the exit code. The index is parsed through
 * a ContentLoader, which needs a World, so throwaway worlds are built here just for that. Usage
 * faults come back as nullopt with a message, index problems as exceptions.
 */
#include "content_location.h"

#include <iostream>

#include "exit_codes.h"
#include "platform/content/content_loader.h"
#include "platform/core/world.h"

namespace vuruz {

namespace fs = std::filesystem;
using engine::content::ContentLoader;

namespace {

// The index's entries, read without a World's loader (only the file is parsed).
// A folder without an index is no content root (nullopt, `error` set); a bad
// index throws ContentError, a content fault like any other.
std::optional<engine::content::SceneIndex> ReadIndex(const fs::path& root, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(root / ContentLoader::INDEX_FILE, ec))
        return error = "'" + root.string() + "' holds no scenes index (" +
                       ContentLoader::INDEX_FILE + ")",
               std::nullopt;
    engine::World world;
    ContentLoader loader(world, root);
    return loader.ReadIndex();
}

// The scene's name for the World: its index entry when the index is good,
// else the file's stem (the index's faults are reported where it is used).
std::string NameFor(const fs::path& root, const std::string& relative) {
    std::error_code ec;
    if (fs::is_regular_file(root / ContentLoader::INDEX_FILE, ec)) {
        engine::World world;
        ContentLoader loader(world, root);
        std::vector<engine::content::Problem> ignored;
        // This overload collects the problems in a list, so a bad index does not stop a scene that
        // was given by its file.
        for (const auto& [name, file] : loader.ReadIndex(ignored).scenes)
            if (file == relative) return name;
    }
    // Cut at the first dot, not the last: `level.scene.json` gives `level`. Without a dot, find
    // returns npos and the whole name stays.
    std::string stem = fs::path(relative).filename().string();
    return stem.substr(0, stem.find('.'));
}

}  // namespace

std::optional<ContentLocation> Locate(const std::string& scene, const std::string& root,
                                      std::string& error) {
    std::error_code ec;
    ContentLocation where;
    if (!root.empty()) {
        if (!fs::is_directory(root, ec))
            return error = "the content root '" + root + "' is not a folder", std::nullopt;
        where.root = root;
    }
    if (fs::is_directory(scene, ec)) {
        if (where.root.empty()) where.root = scene;
        auto index = ReadIndex(scene, error);
        if (!index) return std::nullopt;
        where.sceneName = index->start;
        where.scene = index->FileOf(index->start);
        if (fs::path(scene) != where.root)
            return error = "a folder and --root name two content roots", std::nullopt;
        return where;
    }
    if (fs::is_regular_file(scene, ec)) {
        // Made absolute so the climb below can pass the current folder: the parents of
        // `levels/a.json` would end at an empty path after `levels`.
        const fs::path file = fs::absolute(scene).lexically_normal();
        if (where.root.empty()) {
            where.root = fs::path(scene).parent_path();
            if (where.root.empty()) where.root = ".";
            for (fs::path dir = file.parent_path();; dir = dir.parent_path()) {
                // Run in /work with the index in /work/game, `game/levels/a.json` tries
                // /work/game/levels, then /work/game, and the root becomes `game`.
                if (fs::exists(dir / ContentLoader::INDEX_FILE, ec)) {
                    // Keep the folder as the user wrote the scene, for messages:
                    // absolute for an absolute path, else relative to here.
                    if (fs::path(scene).is_absolute()) {
                        where.root = dir;
                    } else {
                        where.root = fs::relative(dir, fs::current_path(), ec);
                        if (ec || where.root.empty()) where.root = dir;
                    }
                    break;
                }
                // The filesystem's top folder is its own parent; with no index up to there, the
                // file's own folder stays the root.
                if (dir == dir.parent_path()) break;
            }
        }
        engine::World world;
        ContentLoader loader(world, where.root);
        const engine::content::ResolvedPath r = loader.root().ResolveFile(scene);
        if (!r.ok) return error = r.reason, std::nullopt;
        where.scene = r.relative;
        where.sceneName = NameFor(where.root, r.relative);
        return where;
    }
    // Reached when the argument is neither folder nor file, so an existing path wins over a scene
    // of the same name.
    if (!where.root.empty()) {
        auto index = ReadIndex(where.root, error);
        if (!index) return std::nullopt;
        if (std::string file = index->FileOf(scene); !file.empty()) {
            where.scene = file;
            where.sceneName = scene;
            return where;
        }
        return error = "no file, folder or scene named '" + scene + "' in '" + root + "'",
               std::nullopt;
    }
    return error = "no such file or folder '" + scene + "'", std::nullopt;
}

std::optional<ContentLocation> LocateScene(const std::string& command, const std::string& scene,
                                           const std::string& root, int& code, bool wholeIndex) {
    std::string error;
    std::optional<ContentLocation> where = Locate(scene, root, error);
    if (where && wholeIndex) CheckIndexOf(where->root);
    if (where && where->scene.empty())
        error = "the scenes index of '" + where->root.string() + "' names no start scene";
    // `error` can be set while `where` holds a value: Locate accepts an index without a start
    // scene, and the check above refuses it.
    if (!error.empty() || !where) {
        std::cerr << "vuruz " << command << ": " << error << "\n";
        code = EXIT_USAGE;
        return std::nullopt;
    }
    return where;
}

void CheckIndexOf(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_regular_file(root / ContentLoader::INDEX_FILE, ec)) return;
    engine::World world;
    ContentLoader loader(world, root);
    // The result is dropped; the call is made for the exception.
    loader.ReadIndex();
}

}  // namespace vuruz

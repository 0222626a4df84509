#include "content_location.h"

#include "platform/content/content_loader.h"
#include "platform/core/world.h"

namespace vuruz {

namespace fs = std::filesystem;
using engine::content::ContentLoader;

namespace {

// The index's entries, read without a World's loader (only the file is parsed).
std::optional<engine::content::SceneIndex> ReadIndex(const fs::path& root, std::string& error) {
    engine::World world;
    ContentLoader loader(world, root);
    try {
        return loader.ReadIndex();
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::string NameFor(const fs::path& root, const std::string& relative) {
    std::string unused;
    if (fs::exists(root / ContentLoader::INDEX_FILE))
        if (auto index = ReadIndex(root, unused))
            for (const auto& [name, file] : index->scenes)
                if (file == relative) return name;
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
        const fs::path file = fs::absolute(scene).lexically_normal();
        if (where.root.empty()) {
            where.root = fs::path(scene).parent_path();
            if (where.root.empty()) where.root = ".";
            for (fs::path dir = file.parent_path();; dir = dir.parent_path()) {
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

}  // namespace vuruz

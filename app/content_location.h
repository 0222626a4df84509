#pragma once
// Where a scene named on the command line lives: its content root and its
// path relative to that root.
//
//   - a folder: the content root itself; the scene is its index's start scene;
//   - a file: the content root is the nearest folder above it (its own folder
//     included) that holds a scenes index, else the file's own folder;
//   - with --root, the root is given and SCENE may also be a scene name from
//     the root's index.
#include <filesystem>
#include <optional>
#include <string>

namespace vuruz {

struct ContentLocation {
    std::filesystem::path root;
    std::string scene;      // root-relative; "" when the root's index names no start scene
    std::string sceneName;  // the index's name for it, or the file's stem
};

// nullopt with `error` set when SCENE names nothing usable (a usage fault);
// throws engine::content::ContentError when the scenes index it needs has
// problems (a content fault).
std::optional<ContentLocation> Locate(const std::string& scene, const std::string& root,
                                      std::string& error);

// Locate for a command that runs one scene: where it is, or nullopt once a
// usage fault is printed ("vuruz COMMAND: why", also when the root's index
// names no start scene) with its exit code in `code`; a scenes index with
// problems throws its ContentError. With `wholeIndex` the root's index is
// checked too, for a scene that loads others by name while it runs.
std::optional<ContentLocation> LocateScene(const std::string& command, const std::string& scene,
                                           const std::string& root, int& code,
                                           bool wholeIndex = false);

// Throws engine::content::ContentError when `root` holds a scenes index with
// problems; nothing when it holds none.
void CheckIndexOf(const std::filesystem::path& root);

}  // namespace vuruz

#pragma once
// The folder that holds a project's authored content. Every path a content file
// writes is relative to it and must stay inside it: absolute paths, `..` that
// climbs above it and symbolic links that lead out of it are refused.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::content {

struct ResolvedPath {
    bool ok = false;
    std::string relative;            // normalised, '/'-separated, root-relative
    std::filesystem::path absolute;  // the file on disk
    std::string reason;              // why the path was refused, when !ok
};

class ContentRoot {
  public:
    // `directory` must be an existing folder (EngineError otherwise). Messages
    // name files as `directory` was written, joined with their relative path.
    explicit ContentRoot(const std::filesystem::path& directory);

    const std::filesystem::path& directory() const { return _canonical; }
    // A path as authored in a content file. Does not require the file to exist.
    ResolvedPath Resolve(std::string_view authored) const;
    // A file named on the command line (relative to the working directory or
    // absolute); it must lie inside the root.
    ResolvedPath ResolveFile(const std::filesystem::path& file) const;
    // How messages name the file at `relative`.
    std::string Display(const std::string& relative) const;

  private:
    ResolvedPath Check(std::string relative, std::string_view authored) const;
    std::filesystem::path _canonical;
    std::string _display;
};

}  // namespace engine::content

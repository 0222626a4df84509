#pragma once
// Asset file formats, each registered by the module that owns it (in its
// RegisterTypes, on the TypeRegistry), as the content's asset library loads
// them: a loader takes the file suffixes it lists and makes the file's asset.
//
//     types.RegisterLoader({{".wav"}, [](AssetFile& file) -> Object* {
//         ... read file.path, throw EngineError(reason) on a fault ...
//     }});
//
// The content module makes the AssetFile and reads what only it can: the
// described fields of an asset file (JSON, every fault at its line and
// column). A loader reports a fault of the file by throwing: an EngineError's
// message becomes the file's problem; the content's own loaders add theirs.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class FieldVisitor;
class Object;

class AssetFile {
  public:
    std::filesystem::path path;  // where the file is
    std::string relative;        // its path from the content root
    std::string display;         // how messages name it
    std::string name;            // the asset's: the file's name up to its first '.'

    // For a file that holds one object of described fields: reads the file,
    // makes the asset with `make` once the file holds an object, reads the
    // fields `describe` lists into it (messages call them fields of `kind`,
    // "AnimationClip") and calls `validate` when every field was read (an
    // EngineError is the file's problem). Returns the asset, or nullptr with
    // the file's problems noted and the asset destroyed.
    virtual Object* ReadDescribed(const char* kind, const std::function<Object*()>& make,
                                  const std::function<void(Object*, FieldVisitor&)>& describe,
                                  const std::function<void(Object*)>& validate) = 0;

  protected:
    ~AssetFile() = default;
};

struct AssetLoader {
    // Lower case, with the dot (".wav", ".clip.json"); a path is matched at
    // its end, in any case.
    std::vector<std::string> suffixes;
    std::function<Object*(AssetFile&)> load;
};

}  // namespace engine

#pragma once
// A JSON content file, parsed once, that still knows where each of its values
// was written: problems found later (a wrong type, an unknown field) name the
// line and column of the value or of its key, not only its JSON pointer.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/problem.h"
#include "platform/core/whole_file.h"

namespace engine::content {

using Json = nlohmann::json;

class JsonFile {
  public:
    // Parses `text`. A syntax error throws ContentError with its line and
    // column. `display` names the file in problems.
    static JsonFile Parse(const std::string& text, std::string display);
    // Reads and parses a file; a file that cannot be read is a problem too.
    static JsonFile Load(const std::filesystem::path& path, std::string display);

    const Json& root() const { return _root; }
    // Problems the parser lets pass: keys written twice in one object (the
    // parser keeps the last). Readers of the file add them to their own.
    const std::vector<Problem>& problems() const { return _problems; }
    const std::string& display() const { return _display; }

    // A problem at the value under `pointer`, or at its member key when `atKey`.
    // Falls back to the pointer alone when the place is unknown.
    Problem At(const std::string& pointer, std::string reason, bool atKey = false) const;

    // "/a/b" + "c~d" -> "/a/b/c~0d".
    static std::string Child(const std::string& pointer, const std::string& key);
    static std::string Child(const std::string& pointer, size_t index);

  private:
    struct Place {
        int line = 0, column = 0;
    };
    Place PlaceOf(size_t offset) const;
    Json _root;
    std::string _display;
    std::string _text;
    std::vector<size_t> _lineStarts;
    std::unordered_map<std::string, size_t> _values, _keys;
    std::vector<Problem> _problems;
    friend struct JsonScanner;
};

}  // namespace engine::content

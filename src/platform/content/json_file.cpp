#include "platform/content/json_file.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <type_traits>

#include "platform/core/content_limits.h"

namespace engine::content {

namespace {
constexpr int MAX_DEPTH = limits::MAX_JSON_DEPTH;

// The parser's own tree builder, which keeps where and why parsing stopped
// instead of throwing: a syntax error carries its place, but a number beyond
// a double's range (1e400) would otherwise escape as a range error without one.
struct DomBuilder : nlohmann::detail::json_sax_dom_parser<Json> {
    explicit DomBuilder(Json& root) : json_sax_dom_parser(root, false) {}
    size_t offset = 0;  // of the character at fault
    std::string reason;

    template <class Exception>
    bool parse_error(size_t position, const std::string& token, const Exception& e) {
        json_sax_dom_parser::parse_error(position, token, e);
        if constexpr (std::is_same_v<Exception, nlohmann::detail::parse_error>) {
            // e.byte counts from 1. The text is "[json.exception.parse_error.101]
            // parse error at line 3, column 7: syntax error while ...".
            offset = e.byte > 0 ? e.byte - 1 : 0;
            reason = e.what();
            if (auto at = reason.find("column "); at != std::string::npos)
                if (auto colon = reason.find(": ", at); colon != std::string::npos)
                    reason = reason.substr(colon + 2);
        } else {
            // The position is just past the number.
            offset = position >= token.size() ? position - token.size() : 0;
            reason = "the number " + token + " is beyond the range of a double";
        }
        return false;
    }
};
}  // namespace

// Walks text that the JSON parser has accepted already, recording where every
// value and key starts, by JSON pointer. It needs no error handling of its own
// beyond the nesting limit and repeated keys.
struct JsonScanner {
    JsonFile& file;
    const std::string& s;
    size_t i = 0;
    std::vector<Problem> problems;

    char Peek() const { return i < s.size() ? s[i] : '\0'; }
    void Skip() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    std::string String() {
        const size_t begin = i++;
        while (i < s.size() && s[i] != '"') i += (s[i] == '\\') ? 2 : 1;
        ++i;
        return Json::parse(s.substr(begin, i - begin)).get<std::string>();
    }
    bool Value(const std::string& pointer, int depth) {
        Skip();
        file._values[pointer] = i;
        if (depth > MAX_DEPTH) {
            problems.push_back(file.At(
                pointer, "values are nested more than " + std::to_string(MAX_DEPTH) + " deep"));
            return false;
        }
        const char c = Peek();
        if (c == '{') {
            ++i;
            Skip();
            if (Peek() == '}') return ++i, true;
            std::set<std::string> seen;
            while (true) {
                Skip();
                const size_t keyAt = i;
                const std::string key = String();
                const std::string child = JsonFile::Child(pointer, key);
                if (!seen.insert(key).second) {
                    Problem p =
                        file.At(child, "the key '" + key + "' is written twice in this object");
                    const JsonFile::Place place = file.PlaceOf(keyAt);
                    p.line = place.line;
                    p.column = place.column;
                    problems.push_back(std::move(p));
                } else {
                    file._keys[child] = keyAt;
                }
                Skip();
                ++i;  // ':'
                if (!Value(child, depth + 1)) return false;
                Skip();
                if (Peek() == ',') {
                    ++i;
                    continue;
                }
                ++i;  // '}'
                return true;
            }
        }
        if (c == '[') {
            ++i;
            Skip();
            if (Peek() == ']') return ++i, true;
            for (size_t n = 0;; ++n) {
                if (!Value(JsonFile::Child(pointer, n), depth + 1)) return false;
                Skip();
                if (Peek() == ',') {
                    ++i;
                    continue;
                }
                ++i;  // ']'
                return true;
            }
        }
        if (c == '"') {
            String();
            return true;
        }
        while (i < s.size() && !std::strchr(",]} \t\r\n", s[i])) ++i;
        return true;
    }
};

std::string JsonFile::Child(const std::string& pointer, const std::string& key) {
    std::string out = pointer + "/";
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonFile::Child(const std::string& pointer, size_t index) {
    return pointer + "/" + std::to_string(index);
}

JsonFile::Place JsonFile::PlaceOf(size_t offset) const {
    auto it = std::upper_bound(_lineStarts.begin(), _lineStarts.end(), offset);
    const size_t line = static_cast<size_t>(it - _lineStarts.begin());  // >= 1
    size_t start = _lineStarts[line - 1];
    // A byte order mark is no character an editor shows.
    if (start == 0 && _text.rfind("\xEF\xBB\xBF", 0) == 0) start = std::min<size_t>(3, offset);
    int column = 1;
    for (size_t k = start; k < offset && k < _text.size(); ++k)
        if ((static_cast<unsigned char>(_text[k]) & 0xC0) != 0x80)
            ++column;  // count characters, not bytes
    return {static_cast<int>(line), column};
}

Problem JsonFile::At(const std::string& pointer, std::string reason, bool atKey) const {
    Problem p;
    p.file = _display;
    p.pointer = pointer;
    p.reason = std::move(reason);
    const size_t* offset = nullptr;
    if (atKey)
        if (auto k = _keys.find(pointer); k != _keys.end()) offset = &k->second;
    if (!offset)
        if (auto v = _values.find(pointer); v != _values.end()) offset = &v->second;
    if (offset) {
        const Place place = PlaceOf(*offset);
        p.line = place.line;
        p.column = place.column;
    }
    return p;
}

JsonFile JsonFile::Parse(const std::string& text, std::string display) {
    JsonFile f;
    f._display = std::move(display);
    f._text = text;
    f._lineStarts.push_back(0);
    for (size_t k = 0; k < text.size(); ++k)
        if (text[k] == '\n') f._lineStarts.push_back(k + 1);
    DomBuilder builder(f._root);
    if (!Json::sax_parse(text, &builder)) {
        Problem p;
        p.file = f._display;
        p.reason = builder.reason;
        const Place place = f.PlaceOf(std::min(builder.offset, text.size()));
        p.line = place.line;
        p.column = place.column;
        throw ContentError({p});
    }
    JsonScanner scanner{f, f._text};
    // The parser skips a UTF-8 byte order mark; so must the scanner.
    if (f._text.rfind("\xEF\xBB\xBF", 0) == 0) scanner.i = 3;
    // Too deep a nesting leaves the scan unfinished: the file cannot be used.
    if (!scanner.Value("", 0)) throw ContentError(std::move(scanner.problems));
    f._problems = std::move(scanner.problems);
    return f;
}

JsonFile JsonFile::Load(const std::filesystem::path& path, std::string display) {
    std::string text, error;
    if (!ReadTextFile(path, text, error)) {
        Problem p;
        p.file = std::move(display);
        p.reason = error;
        throw ContentError({p});
    }
    return Parse(text, std::move(display));
}

}  // namespace engine::content

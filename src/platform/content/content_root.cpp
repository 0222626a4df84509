/*
 * Turns paths written in content, or files named from outside it, into locations under one root
 * folder, or into a refusal with a reason. The constructor stores the canonical root once, and the
 * later checks compare against it. Resolve cleans up the text without touching the disk, then
 * Check follows symbolic links. ResolveFile starts from a file on disk, works back to a
 * root-relative path and ends in Check as well.
 */
#include "platform/content/content_root.h"

#include <vector>

#include "platform/core/errors.h"

namespace engine::content {

namespace fs = std::filesystem;

namespace {

// Compares component by component, so "/data/content2" is not inside "/data/content", as a plain
// text prefix would claim. Equal paths count as inside. Both paths must already be canonical,
// because ".." is not interpreted here.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing '/'
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

ResolvedPath Refuse(std::string reason) {
    ResolvedPath r;
    r.reason = std::move(reason);
    return r;
}

}  // namespace

ContentRoot::ContentRoot(const fs::path& directory) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec))
        throw EngineError("content root '" + directory.string() + "' is not a folder");
    // Links in the root's own path are resolved here; otherwise a resolved file might not match it
    // in IsInside.
    _canonical = fs::canonical(directory, ec);
    if (ec) throw EngineError("content root '" + directory.string() + "': " + ec.message());
    _display = directory.lexically_normal().generic_string();
    while (_display.size() > 1 && _display.back() == '/') _display.pop_back();
}

std::string ContentRoot::Display(const std::string& relative) const {
    if (_display.empty() || _display == ".") return relative;
    return _display + "/" + relative;
}

ResolvedPath ContentRoot::Resolve(std::string_view authored) const {
    const std::string quoted = "path '" + std::string(authored) + "'";
    if (authored.empty()) return Refuse("the path is empty");
    if (authored.find('\0') != std::string_view::npos)
        return Refuse(quoted + " holds a NUL character");
    // A backslash separates folders on Windows but is an ordinary character elsewhere, so one path
    // could mean different files.
    if (authored.find('\\') != std::string_view::npos)
        return Refuse(quoted + " uses '\\': content paths separate folders with '/'");
    if (authored.front() == '/')
        return Refuse(quoted + " is absolute: content paths are relative to the content root");
    // Lexical normalisation first: "a/../../b" leaves the root even if "a" is a
    // link that would lead somewhere else.
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Empty parts and "." drop out, and ".." removes the part before it: "a//b/./c/../d" ends as
    // "a/b/d".
    while (start <= authored.size()) {
        size_t slash = authored.find('/', start);
        if (slash == std::string_view::npos) slash = authored.size();
        std::string_view part = authored.substr(start, slash - start);
        if (part == "..") {
            if (parts.empty()) return Refuse(quoted + " leaves the content root");
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    if (parts.empty()) return Refuse(quoted + " names the content root itself, not a file");
    std::string relative;
    for (std::string_view p : parts) {
        if (!relative.empty()) relative += '/';
        relative += p;
    }
    return Check(std::move(relative), authored);
}

ResolvedPath ContentRoot::Check(std::string relative, std::string_view authored) const {
    ResolvedPath r;
    r.relative = std::move(relative);
    r.absolute = _canonical / r.relative;
    // Symbolic links: where the path really leads must be inside the root too.
    std::error_code ec;
    // weakly_canonical resolves the part that exists and keeps the rest, so a file that is not
    // there yet still passes.
    const fs::path real = fs::weakly_canonical(r.absolute, ec);
    if (ec) return Refuse("path '" + std::string(authored) + "': " + ec.message());
    if (!IsInside(real, _canonical))
        return Refuse("path '" + std::string(authored) +
                      "' leads out of the content root through a symbolic link");
    r.ok = true;
    return r;
}

ResolvedPath ContentRoot::ResolveFile(const fs::path& file) const {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    if (ec) return Refuse("'" + file.string() + "': " + ec.message());
    const fs::path real = fs::weakly_canonical(absolute, ec);
    if (ec) return Refuse("'" + file.string() + "': " + ec.message());
    if (!IsInside(real, _canonical))
        return Refuse("'" + file.string() + "' is not inside the content root '" + _display + "'");
    // Taken from the resolved path, so a file reached through a link gets the name of its target
    // within the root.
    const std::string relative = real.lexically_relative(_canonical).generic_string();
    if (relative.empty() || relative == ".")
        return Refuse("'" + file.string() + "' is the content root, not a file");
    return Check(relative, relative);
}

}  // namespace engine::content

/*
 * Turns one shader source text into a `Shader` with one or more passes. `FromSource` reads line by
 * line, sorting GLSL into text shared by the file, text common to a pass, and vertex or fragment
 * text, while marker lines steer where the next lines go or set defaults, required textures and
 * the version. A second step checks each pass and joins its parts in that order.
 * `DeclaredUniforms` then scans the joined text, so included chunks count too. The `Shader` object
 * is made only after everything has passed, and errors carry the file's line number.
 */
#include "platform/render/shader.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/core/world.h"
#include "platform/render/shaders/builtin_shaders.h"

namespace engine {

namespace {

// Carriage returns go too, so markers in a file with Windows line ends still compare equal.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// `#line` directives count as blank because `Segment` writes them itself: a part made of empty
// lines still has such text. Line comments count as blank too; a block comment doesn't.
bool IsBlank(const std::string& s) {
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (!t.empty() && t.rfind("#line ", 0) != 0 && t.rfind("//", 0) != 0) return false;
    }
    return true;
}

// Text of one part of a pass, starting with a #line directive so that driver
// messages name lines of the file.
struct Segment {
    std::string text;
    bool started = false;
    void Add(const std::string& line, int lineNumber) {
        // Written at the first line rather than up front, so a part that gets no lines stays an
        // empty string.
        if (!started) {
            text += "#line " + std::to_string(lineNumber) + "\n";
            started = true;
        }
        text += line;
        text += '\n';
    }
    // A chunk's text in place of its `#include` line, then the file's line
    // numbering again from the line after it.
    void Include(const std::string& chunk, int lineNumber) {
        Add(chunk, lineNumber);
        text += "#line " + std::to_string(lineNumber + 1) + "\n";
    }
};

// A pass while it is being read. An empty `version` means it takes the file's, and the two flags
// tell a marker with no text after it from a missing marker.
struct PassBuild {
    std::string name;
    int line = 1;
    std::string version;
    Segment common, vertex, fragment;
    bool hasVertex = false, hasFragment = false;
};

enum class Stage { Common, Vertex, Fragment };

// The cast matters: `std::isalpha` is undefined for negative values, which a plain `char` may hold
// for bytes outside ASCII.
bool IsIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The words and punctuation of GLSL text, without comments and preprocessor lines.
std::vector<std::string> Tokens(const std::string& glsl) {
    std::vector<std::string> tokens;
    const size_t n = glsl.size();
    bool lineStart = true;
    size_t i = 0;
    while (i < n) {
        const char c = glsl[i];
        if (c == '\n') {
            lineStart = true, ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (glsl.compare(i, 2, "//") == 0 || (lineStart && c == '#')) {
            // Stops at the newline, not after it, so the next round sees it and sets `lineStart`
            // again. With no newline left, `find` gives npos and `min` turns it into the end.
            i = std::min(n, glsl.find('\n', i));
        } else if (glsl.compare(i, 2, "/*") == 0) {
            const size_t end = glsl.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else {
            lineStart = false;
            size_t j = i + 1;
            // Dots stay inside a word, so `1.0` and `v.xy` are one token each; other characters
            // become tokens of one character.
            if (IsIdentifierChar(c))
                while (j < n && (IsIdentifierChar(glsl[j]) || glsl[j] == '.')) ++j;
            tokens.push_back(glsl.substr(i, j - i));
            i = j;
        }
    }
    return tokens;
}

}  // namespace

// Preprocessor lines are dropped, not evaluated, so uniforms in both branches of an `#ifdef` are
// listed. A name declared twice keeps its first type.
std::vector<Shader::Uniform> Shader::DeclaredUniforms(const std::string& glsl) {
    const std::vector<std::string> tokens = Tokens(glsl);
    std::vector<Uniform> out;
    auto add = [&](const std::string& name, const std::string& type) {
        for (const Uniform& u : out)
            if (u.name == name) return;
        out.push_back({name, type});
    };
    const size_t n = tokens.size();
    for (size_t t = 0; t < n; ++t) {
        if (tokens[t] != "uniform") continue;
        size_t k = t + 1;
        while (k < n && (tokens[k] == "lowp" || tokens[k] == "mediump" || tokens[k] == "highp"))
            ++k;
        if (k + 1 >= n) break;
        const std::string& type = tokens[k++];
        if (tokens[k] == "{") {  // a uniform block: its members are not set by name
            while (k < n && tokens[k] != "}") ++k;
            t = k;
            continue;
        }
        // Names, each with an optional array size, separated by commas.
        bool expectName = true;
        // Brackets are tracked so that a constant in an array size isn't taken for a name:
        // `uniform vec4 a[N], b;` adds `a` and `b`, both vec4, and skips `N` at depth 1.
        int depth = 0;
        for (; k < n && !(depth == 0 && tokens[k] == ";"); ++k) {
            const std::string& w = tokens[k];
            if (w == "[")
                ++depth;
            else if (w == "]")
                --depth;
            else if (depth == 0 && w == ",")
                expectName = true;
            else if (depth == 0 && expectName && IsIdentifierStart(w[0]))
                add(w, type), expectName = false;
        }
        t = k;
    }
    return out;
}

Shader* Shader::FromSource(const std::string& source, const std::string& name) {
    // Builds the error and leaves the `throw` to the caller, so the end of the control path shows
    // at each check.
    auto fail = [&](int line, const std::string& reason) -> EngineError {
        return EngineError("shader '" + name + "', line " + std::to_string(line) + ": " + reason);
    };

    Segment shared;
    std::string sharedVersion;
    std::map<std::string, glm::vec4> defaults;
    std::vector<std::string> required;
    std::vector<PassBuild> builds;
    Stage stage = Stage::Common;
    bool inPass = false;

    // The text that a GLSL line goes to: the shared text before the first
    // pass, else the current pass's current stage.
    auto current = [&]() -> Segment& {
        if (!inPass) return shared;
        // Looked up on each call, as adding a pass can move the elements of `builds`.
        PassBuild& b = builds.back();
        return stage == Stage::Vertex ? b.vertex : stage == Stage::Fragment ? b.fragment : b.common;
    };

    std::istringstream in(source);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Only the marker test uses the trimmed line; GLSL is added as `raw`, with its
        // indentation.
        const std::string line = Trim(raw);
        const size_t space = line.find_first_of(" \t");
        const std::string token = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space));

        if (token == "#pass") {
            // Only named passes must be unique; several may go unnamed, and errors then call them
            // by index.
            for (const PassBuild& b : builds)
                if (!rest.empty() && b.name == rest)
                    throw fail(lineNumber, "a second pass named '" + rest + "'");
            builds.push_back(PassBuild{rest, lineNumber});
            inPass = true;
            stage = Stage::Common;
        } else if (token == "#vertex" || token == "#fragment") {
            const bool vertex = token == "#vertex";
            if (!rest.empty()) throw fail(lineNumber, "unexpected '" + rest + "' after " + token);
            // A stage marker before any `#pass` opens an unnamed pass, and the text above it stays
            // shared.
            if (!inPass) {
                builds.push_back(PassBuild{"", lineNumber});
                inPass = true;
            }
            PassBuild& b = builds.back();
            bool& seen = vertex ? b.hasVertex : b.hasFragment;
            if (seen)
                throw fail(lineNumber, "a second " + token + " in pass " +
                                           (b.name.empty() ? std::to_string(builds.size() - 1)
                                                           : "'" + b.name + "'"));
            seen = true;
            stage = vertex ? Stage::Vertex : Stage::Fragment;
        } else if (token == "#default") {
            std::istringstream words(rest);
            std::string uniform;
            words >> uniform;
            if (uniform.empty())
                throw fail(lineNumber, "#default needs a uniform name and 1 to 4 numbers");
            glm::vec4 value(0.0f);
            int n = 0;
            std::string word;
            while (words >> word) {
                // Checked before the write, since `value` has four components. Those not given
                // stay 0: `1 0.5` becomes (1, 0.5, 0, 0).
                if (n == 4)
                    throw fail(lineNumber, "#default " + uniform + " has more than 4 numbers");
                try {
                    size_t used = 0;
                    value[n] = std::stof(word, &used);
                    // `stof` stops at the first character it can't use: for `1.0f` it reads 3 of 4
                    // characters, so the word is refused. The exception goes to the handler just
                    // below, which reports the line.
                    if (used != word.size()) throw std::invalid_argument(word);
                } catch (const std::exception&) {
                    throw fail(lineNumber,
                               "#default " + uniform + ": '" + word + "' is not a number");
                }
                ++n;
            }
            if (n == 0) throw fail(lineNumber, "#default " + uniform + " has no value");
            // Defaults belong to the whole shader even when written inside a pass, and a repeated
            // name takes the last value.
            defaults[uniform] = value;
        } else if (token == "#requires") {
            std::istringstream words(rest);
            std::string texture, more;
            words >> texture >> more;
            if (texture.empty() || !more.empty())
                throw fail(lineNumber, "#requires needs one texture name");
            if (std::find(required.begin(), required.end(), texture) == required.end())
                required.push_back(texture);
        } else if (token == "#include") {
            std::istringstream words(rest);
            std::string chunkName, more;
            words >> chunkName >> more;
            if (chunkName.empty() || !more.empty())
                throw fail(lineNumber, "#include needs one shader chunk name");
            const char* chunk = render::ShaderChunk(chunkName);
            if (!chunk) {
                std::string known;
                for (const std::string& n : render::ShaderChunkNames())
                    known += (known.empty() ? "" : ", ") + n;
                throw fail(lineNumber,
                           "no shader chunk named '" + chunkName + "' (known: " + known + ")");
            }
            // The chunk isn't read for markers: a `#default` or `#include` inside it would go into
            // the GLSL as it stands.
            current().Include(chunk, lineNumber);
        } else if (token == "#version") {
            // The line is kept out of the text and stored apart in the pass's `version`. The
            // comparison is exact, so two spaces before `es` are refused.
            if (rest != "300 es" && rest != "310 es" && rest != "320 es")
                throw fail(lineNumber,
                           "unsupported #version '" + rest + "' (use 300 es, 310 es or 320 es)");
            (inPass ? builds.back().version : sharedVersion) = rest;
        } else {
            current().Add(raw, lineNumber);
        }
    }

    if (builds.empty()) {
        if (IsBlank(shared.text)) throw fail(1, "no pass (the source is empty)");
        // No markers at all: the whole file is the fragment shader of one pass.
        PassBuild b{"", 1, sharedVersion};
        b.common = shared;
        // Emptied because the shared text is put in front of each pass below; otherwise this pass
        // would contain it twice.
        shared = Segment{};
        builds.push_back(std::move(b));
    }

    std::vector<Pass> passes;
    for (size_t i = 0; i < builds.size(); ++i) {
        PassBuild& b = builds[i];
        const std::string label = b.name.empty() ? std::to_string(i) : "'" + b.name + "'";
        if (b.hasVertex && !b.hasFragment)
            throw fail(b.line, "pass " + label + " has #vertex but no #fragment");
        // Without `#fragment` the pass's common text is its fragment shader. The shared text is
        // left out of the blank test, so shared declarations alone don't make a pass.
        const std::string own = b.common.text + (b.hasFragment ? b.fragment.text : "");
        if (IsBlank(own) || (b.hasVertex && IsBlank(b.vertex.text)))
            throw fail(b.line, "pass " + label + " is empty");
        Pass p;
        p.name = b.name;
        p.line = b.line;
        p.version = !b.version.empty()       ? b.version
                    : !sharedVersion.empty() ? sharedVersion
                                             : "300 es";
        p.fragment = shared.text + own;
        if (b.hasVertex) p.vertex = shared.text + b.common.text + b.vertex.text;
        // Covers both stages in one list. When `vertex` is empty, the engine's vertex shader isn't
        // included.
        p.uniforms = DeclaredUniforms(p.vertex + "\n" + p.fragment);
        // A plain text search in the fragment text: another spelling, such as `#if
        // defined(SHADOW_CASTER)`, isn't recognised.
        p.castsShadows = p.fragment.find("#ifdef SHADOW_CASTER") != std::string::npos;
        passes.push_back(std::move(p));
    }
    Shader* shader = World::Require().CreateObject<Shader>();
    shader->name = name;
    shader->_passes = std::move(passes);
    shader->_defaults = std::move(defaults);
    shader->_required = std::move(required);
    return shader;
}

}  // namespace engine

/*
 * Prepares device programs for the passes of loaded shaders with the keyword sets of the materials
 * that use them, and turns failures into content problems. CompileContentShaders first gathers
 * shaders, file names and keyword sets from the asset library, then tries the programs.
 * ShaderProblem turns a failure's text into a problem with a line and column.
 */
#include "shader_compile.h"

#include <map>
#include <regex>
#include <set>

#include "platform/core/errors.h"
#include "platform/render/device.h"
#include "platform/render/material.h"
#include "platform/render/shader.h"

namespace vuruz {

namespace {

using engine::content::Problem;

// The driver's message, placed at the line it names when it names one
// (Mesa: "0:12(5): error: ...", others: "ERROR: 0:12: ..."), else at the pass.
Problem ShaderProblem(const std::string& file, const engine::Shader& shader, int pass,
                      std::string message) {
    Problem p;
    p.file = file;
    p.line = shader.passes()[static_cast<size_t>(pass)].line;
    p.column = 1;
    // "shader 'x.glsl' pass 0 'A' (fragment shader) does not compile: ...":
    // the file is named already.
    const std::string prefix = "shader '" + shader.name + "' ";
    if (message.rfind(prefix, 0) == 0) message = message.substr(prefix.size());
    // Group 1 is the line and group 2 the optional column: "0:12(5):" gives 12 and 5, "0:12:"
    // gives 12 and leaves the column at 1.
    static const std::regex place(R"((?:^|\s)\d+:(\d+)(?:\((\d+)\))?:)");
    std::smatch m;
    // The search starts at this phrase, so that digits in the shader's or pass's name are not
    // taken for a place.
    const size_t log = message.find("does not compile: ");
    if (log != std::string::npos) {
        const std::string driver = message.substr(log);
        if (std::regex_search(driver, m, place)) {
            p.line = std::stoi(m[1]);
            p.column = m[2].matched ? std::stoi(m[2]) : 1;
        }
    }
    p.reason = std::move(message);
    return p;
}

}  // namespace

void CompileContentShaders(const engine::content::AssetLibrary& assets,
                           engine::render::Device& device, std::vector<Problem>& problems) {
    // Shader -> (file the problem names, keyword sets to compile with).
    struct Use {
        std::string file;
        std::set<std::vector<std::string>> keywordSets;
    };
    // Ordered by pointer, so the order of the problems found can differ between runs.
    std::map<const engine::Shader*, Use> uses;
    const auto loaded = assets.Loaded();
    for (const auto& [path, object] : loaded)
        if (auto* shader = dynamic_cast<engine::Shader*>(object)) uses[shader].file = path;
    for (const auto& [path, object] : loaded) {
        auto* material = dynamic_cast<engine::Material*>(object);
        const engine::Shader* shader = material ? material->shader.get() : nullptr;
        if (!shader) continue;
        Use& use = uses[shader];
        if (use.file.empty()) use.file = path;  // an engine shader: the material names it
        // Materials with equal keyword lists share one entry and are compiled once.
        use.keywordSets.insert(material->shaderKeywords());
    }
    for (auto& [shader, use] : uses) {
        if (use.keywordSets.empty()) use.keywordSets.insert({});
        const std::string file = assets.root().Display(use.file);
        for (int pass = 0; pass < shader->passCount(); ++pass)
            for (const std::vector<std::string>& keywords : use.keywordSets) {
                std::string failure;
                // The second kind is tried only when the first fails, and a success clears the
                // failure. When both fail, the first message is the one reported.
                for (bool meshPass : {false, true}) {
                    try {
                        device.PrepareProgram(*shader, pass, keywords, meshPass);
                        failure.clear();
                        break;
                    } catch (const engine::EngineError& e) {
                        if (failure.empty()) failure = e.what();
                    }
                }
                if (!failure.empty()) {
                    problems.push_back(ShaderProblem(file, *shader, pass, failure));
                    break;  // one problem a pass
                }
            }
    }
}

}  // namespace vuruz

/*
 * Formats file problems as the text an error carries, naming the most exact place known.
 */
#include "platform/core/errors.h"

namespace engine {

std::string Problem::ToString() const {
    if (file.empty()) return reason;
    if (line > 0)
        return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + reason;
    if (!pointer.empty()) return file + "#" + pointer + ": " + reason;
    if (!place.empty()) return file + ": " + place + ": " + reason;
    return file + ": " + reason;
}

namespace {
std::string Join(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems) {
        if (!out.empty()) out += '\n';
        out += p.ToString();
    }
    // An empty list still gives what() a text.
    return out.empty() ? "content error" : out;
}
}  // namespace

// The base is initialised before _problems, so Join reads the list before it is moved away.
ProblemError::ProblemError(std::vector<Problem> problems)
    : EngineError(Join(problems)), _problems(std::move(problems)) {}

}  // namespace engine

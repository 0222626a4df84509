/*
 * Formats problems as text, using the most exact place each one has, and joins them into the
 * message of a ContentError.
 */
#include "platform/content/problem.h"

namespace engine::content {

std::string Problem::ToString() const {
    if (line > 0)
        return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + reason;
    if (!pointer.empty()) return file + "#" + pointer + ": " + reason;
    return file + ": " + reason;
}

namespace {
std::string Join(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems) {
        if (!out.empty()) out += '\n';
        out += p.ToString();
    }
    return out.empty() ? "content error" : out;
}
}  // namespace

// The base is initialised before the member, so Join reads `problems` before it is moved from.
ContentError::ContentError(std::vector<Problem> problems)
    : EngineError(Join(problems)), _problems(std::move(problems)) {}

}  // namespace engine::content

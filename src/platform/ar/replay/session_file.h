#pragma once
// Reading and checking session files. Everything is checked before a replay
// starts: a bad file throws SessionError and nothing runs.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ar/replay/session.h"
#include "platform/ar/replay/session_error.h"
#include "platform/core/fwd.h"

namespace engine::ar {

// The name an entry of `kind` has in the file ("deviceTracker", "tap", ...).
std::string_view EntryKindName(SessionEntryKind kind);
// Reads and parses `path` (syntax, entry kinds, statuses, poses, times).
Session LoadSession(const std::string& path);
// The same from text; `fileName` names the file in messages.
Session ParseSession(std::string_view text, const std::string& fileName);
// Every target entry must name one of `knownTargetNames`.
void Validate(const Session& session, const std::vector<std::string>& knownTargetNames);
// The target names the World declares: those of its image targets, enabled or
// not, templates included; sorted, without repeats.
std::vector<std::string> DeclaredTargetNames(const World& world);

}  // namespace engine::ar

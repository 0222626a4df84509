#pragma once
// Why a session file is refused: one problem, the file, the place in it (line
// and column for syntax errors, else the entry's index and JSON pointer, in
// words) and the reason.
#include <string>

#include "platform/core/errors.h"

namespace engine::ar {

class SessionError : public ProblemError {
  public:
    SessionError(std::string file, std::string place, std::string reason)
        : ProblemError({Problem{
              .file = std::move(file), .reason = std::move(reason), .place = std::move(place)}}) {}
    const Problem& problem() const { return problems().front(); }
};

}  // namespace engine::ar

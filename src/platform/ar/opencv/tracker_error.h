#pragma once
// Why an image tracker could not be made or could not read its input: one
// problem, the file (or target) and the reason.
#include <string>

#include "platform/core/errors.h"

namespace engine::ar {

class TrackerError : public ProblemError {
  public:
    // `file` names the picture, the database or the target ("target 'poster'").
    TrackerError(std::string file, std::string reason)
        : ProblemError({Problem{.file = std::move(file), .reason = std::move(reason)}}) {}
};

}  // namespace engine::ar

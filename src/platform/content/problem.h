#pragma once
// The faults of authored files: the engine's Problem (the file, the place in
// it and the reason), thrown together as a ContentError.
#include <vector>

#include "platform/core/errors.h"

namespace engine::content {

using Problem = engine::Problem;

// Thrown when a file (or anything it refers to) has problems: all of them are
// kept, in the order found; what() lists them one a line.
class ContentError : public ProblemError {
  public:
    using ProblemError::ProblemError;
};

}  // namespace engine::content

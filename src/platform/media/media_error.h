#pragma once
// A media file that cannot be read or written: one problem, the file and the
// reason, so content errors can show them in their own places.
#include <string>

#include "platform/core/errors.h"

namespace engine {

class MediaError : public ProblemError {
  public:
    MediaError(std::string file, std::string reason)
        : ProblemError({Problem{.file = std::move(file), .reason = std::move(reason)}}) {}
    const std::string& file() const { return problems().front().file; }
    const std::string& reason() const { return problems().front().reason; }
};

}  // namespace engine

#pragma once
// An output of the run that cannot be written (a video, a picture, a folder):
// the run's fault, not the content's, so no file problem (exit 3, where file
// problems exit 1). what() is the line the log shows ("cannot write 'X'").
#include "platform/core/errors.h"

namespace vuruz {

class OutputError : public engine::EngineError {
  public:
    using engine::EngineError::EngineError;
};

}  // namespace vuruz

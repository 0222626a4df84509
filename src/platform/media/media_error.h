#pragma once
// A media file that cannot be read or written: names the file and the reason
// apart, so content errors can show them in their own places.
#include <string>

#include "platform/core/errors.h"

namespace engine {

class MediaError : public EngineError {
  public:
    MediaError(std::string file, std::string reason)
        : EngineError(file + ": " + reason), _file(std::move(file)), _reason(std::move(reason)) {}
    const std::string& file() const { return _file; }
    const std::string& reason() const { return _reason; }

  private:
    std::string _file, _reason;
};

}  // namespace engine

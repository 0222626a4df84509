#pragma once
// The engine's errors. Behaviour code never catches them: the frame loop's guard
// ends the step that threw, logs the error with the behaviour and node, and the
// frame goes on.
#include <stdexcept>
#include <string>

namespace engine {

class EngineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reaching through an empty Ref, or one whose object has been destroyed.
class MissingReferenceError : public EngineError {
  public:
    using EngineError::EngineError;
};

// An index outside a checked list.
class OutOfRangeError : public EngineError {
  public:
    using EngineError::EngineError;
};

}  // namespace engine

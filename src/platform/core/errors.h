#pragma once
// The engine's errors. Behaviour code never catches them: the frame loop's guard
// ends the step that threw, logs the error with the behaviour and node, and the
// frame goes on.
#include <stdexcept>
#include <string>
#include <vector>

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

// One fault of a file the engine reads: the file, the place in it and the
// reason. The place is a line and column when the text is known, else a JSON
// pointer, else a place named in words ("entry 3 (/entries/3)"), or nothing,
// for a fault of the whole file.
struct Problem {
    std::string file;     // as shown to the author (content: the root joined with the path)
    int line = 0;         // 1-based; 0 when unknown
    int column = 0;       // 1-based, in characters
    std::string pointer;  // JSON pointer, "" for the whole document
    std::string reason;
    std::string place;  // the place in words, when it has no line or pointer

    // "file:line:column: reason", "file#/json/pointer: reason",
    // "file: place: reason" or "file: reason" ("reason" alone without a file).
    std::string ToString() const;
};

// An error made of the problems of the files read: content, sessions, target
// pictures and databases, media. All of them are kept, in the order found;
// what() lists them one a line.
class ProblemError : public EngineError {
  public:
    explicit ProblemError(std::vector<Problem> problems);
    const std::vector<Problem>& problems() const { return _problems; }

  private:
    std::vector<Problem> _problems;
};

}  // namespace engine

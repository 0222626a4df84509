#pragma once
// One fault of an authored file: the file, the place in it and the reason.
// The place is a line and column when the text is known, else a JSON pointer
// (or nothing, for a fault of the whole file).
#include <string>
#include <vector>

#include "platform/core/errors.h"

namespace engine::content {

struct Problem {
    std::string file;     // as shown to the author: the content root joined with the path
    int line = 0;         // 1-based; 0 when unknown
    int column = 0;       // 1-based, in characters
    std::string pointer;  // JSON pointer, "" for the whole document
    std::string reason;

    // "file:line:column: reason", "file#/json/pointer: reason" or "file: reason".
    std::string ToString() const;
};

// Thrown when a file (or anything it refers to) has problems: all of them are
// kept, in the order found; what() lists them one a line.
class ContentError : public EngineError {
  public:
    explicit ContentError(std::vector<Problem> problems);
    const std::vector<Problem>& problems() const { return _problems; }

  private:
    std::vector<Problem> _problems;
};

}  // namespace engine::content

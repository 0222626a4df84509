#pragma once
// Why a session file is refused: the file, the place in it (line and column for
// syntax errors, else the entry's index and JSON pointer) and the reason.
#include <stdexcept>
#include <string>

namespace engine::ar {

class SessionError : public std::runtime_error {
  public:
    SessionError(std::string file, std::string place, std::string reason)
        : std::runtime_error(file + ": " + place + ": " + reason),
          file(std::move(file)),
          place(std::move(place)),
          reason(std::move(reason)) {}
    std::string file;
    std::string place;
    std::string reason;
};

}  // namespace engine::ar

#pragma once
// Why an image tracker could not be made or could not read its input: the file
// (or target) and the reason, ready to print.
#include <stdexcept>
#include <string>

namespace engine::ar {

class TrackerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine::ar

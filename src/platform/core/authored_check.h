#pragma once
// A behaviour whose authored fields must agree with each other, or with the
// assets they name, says what is wrong once a scene file has set them all (a
// director's bindings against the tracks of its timeline). The loader reports
// each problem at the field it names, so a bad file is refused before anything
// runs; code that builds the behaviour itself meets the same faults as errors
// when the behaviour first needs them.
#include <string>
#include <vector>

namespace engine {

struct AuthoredFieldProblem {
    // Slash path of described names and list indices below the behaviour's
    // fields ("bindings/2/target"); "" for the behaviour as a whole.
    std::string field;
    std::string reason;
};

class AuthoredCheck {
  public:
    virtual ~AuthoredCheck() = default;
    virtual std::vector<AuthoredFieldProblem> CheckAuthored() const = 0;
};

}  // namespace engine

#pragma once
// `vuruz locate TARGET PHOTO`: finds one printed picture in a photo and prints
// where, as JSON. `vuruz rate IMAGE`: how well a picture would track, 0-100,
// with the reasons. Both return the exit code.
#include <string>

namespace vuruz {

int RunLocate(const std::string& target, const std::string& photo);
int RunRate(const std::string& image);

}  // namespace vuruz

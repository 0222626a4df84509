#pragma once
// What the facade walk needs to know about the facade scenes, read by loading
// them with the engine's content loader, so that the scenes stay the one place
// where it is written down:
//  - the series' animations in the manager's order, with their timelines'
//    lengths (the walk times its loss and finds by them);
//  - where the series scene's test button lies on the screen;
//  - the AR camera's vertical field of view, shared with the video.
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace facadetools {

struct FacadeAnimation {
    std::string name;
    double seconds = 0;
};

struct FacadeSceneFacts {
    std::vector<FacadeAnimation> series;
    // Centre of the button bound to the manager's found handler, in screen
    // pixels from the bottom-left.
    glm::vec2 foundButton{0.0f};
    float verticalFov = 60;
    // When animation `index` of the series begins its `round`-th showing
    // (from 0), counted from the first find, the series running unbroken.
    double StartOf(size_t index, int round) const;
};

// `base` holds the camera, `series` the manager; both root-relative under
// `content`. Throws std::runtime_error with the loader's problems, or naming
// what the scenes lack.
FacadeSceneFacts ReadFacadeSceneFacts(const std::filesystem::path& content, const std::string& base,
                                      const std::string& series, glm::vec2 screen);

}  // namespace facadetools

#pragma once
// What the walk generator needs to know about the slope scene, read by loading
// the scene file itself with the engine's content loader: the scene stays the
// one place where the layout is written down.
//  - every slope picture: its target name, its display number and the pose of
//    that display (the picture hangs there, facing -z of the display node);
//  - the overlay's SceneChangeTime, which times the taps;
//  - the AR camera's vertical field of view, shared with the video;
//  - where the overlay's button lies on the screen.
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace slopetools {

struct SlopePicture {
    std::string targetName;
    int display = 0;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
};

struct SlopeSceneFacts {
    std::vector<SlopePicture> pictures;  // in the slope controller's priority order
    float sceneChangeTime = 0;
    float verticalFov = 60;
    // Centre of the overlay's button in screen pixels from the bottom-left, for
    // a screen of the given size.
    glm::vec2 ButtonCentre(glm::vec2 screen) const;
    glm::vec2 buttonCentreCanvas{0.0f};  // canvas pixels, y up
    glm::vec2 canvasReference{1080, 1920};
    float canvasMatch = 0;
};

// Loads `scene` (root-relative) under the content root `content`; throws
// std::runtime_error with the loader's problems when the scene is refused or
// lacks what the walk needs.
SlopeSceneFacts ReadSlopeSceneFacts(const std::filesystem::path& content, const std::string& scene);

}  // namespace slopetools

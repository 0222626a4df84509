#pragma once
// The pinhole model of the device camera, in pixels of its picture (origin at
// the top-left, y down): focal lengths and principal point, or only a vertical
// field of view that Resolved turns into them for a picture size.
#include <cmath>
#include <glm/glm.hpp>

namespace engine::ar {

struct CameraIntrinsics {
    glm::vec2 focal{0.0f};      // pixels; 0 when only the field of view is known
    glm::vec2 principal{0.0f};  // pixels; with focal 0, the picture's centre
    float verticalFov = 60.0f;  // degrees, used while focal is 0

    bool hasFocal() const { return focal.x > 0 && focal.y > 0; }
    // Focal lengths and principal point for a picture of width x height.
    CameraIntrinsics Resolved(int width, int height) const {
        if (hasFocal()) return *this;
        CameraIntrinsics r = *this;
        const float f = float(height) * 0.5f / std::tan(glm::radians(verticalFov) * 0.5f);
        r.focal = {f, f};
        r.principal = {float(width) * 0.5f, float(height) * 0.5f};
        return r;
    }
};

}  // namespace engine::ar

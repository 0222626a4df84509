#pragma once
// The driver interface: what the rendering objects ask of a graphics device.
// Two back ends implement it: gl/ (OpenGL ES 3.1 on EGL) and recording/ (records
// every command for tests, with small CPU images where pixels are needed).
// Objects (textures, materials, ...) never see which back end runs.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/image.h"

namespace engine {
class Material;
}

namespace engine::render {

struct TextureId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TextureId, TextureId) = default;
};
struct TargetId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TargetId, TargetId) = default;
};
struct BufferId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct MeshId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// The driver's methods are defined by the back ends' common interface below;
// see gl/gl_device.h and recording/recording_device.h.
class Device;

// The device of the World that runs on this thread (a World service), or a
// MissingReferenceError when the program installed none.
Device& CurrentDevice();

}  // namespace engine::render

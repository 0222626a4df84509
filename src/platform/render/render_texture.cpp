/*
 * Allocates, clears, reads back and releases off-screen targets on the render device, and keeps
 * the screen size, one value per World. Create stores the device with its lifetime, and later
 * calls test DeviceAlive() before using that pointer: reading and clearing throw when the device
 * is gone, while the destructor skips the release.
 */
#include "platform/render/render_texture.h"

#include <glm/glm.hpp>

#include "platform/core/world.h"

namespace engine {

namespace {
// Set by the program; a portrait phone picture until then.
PerWorld<glm::ivec2> g_screenSize{glm::ivec2(720, 1280)};
}  // namespace

RenderTexture* RenderTexture::Create(int width, int height, int depthBits,
                                     const std::string& name) {
    // Both argument checks come before any allocation, so a refused call leaves no target and no
    // World object behind.
    if (width <= 0 || height <= 0)
        throw EngineError("RenderTexture '" + name + "': size " + std::to_string(width) + "x" +
                          std::to_string(height) + " is not positive");
    if (depthBits != 0 && depthBits != 16 && depthBits != 24)
        throw EngineError("RenderTexture '" + name + "': depth must be 0, 16 or 24 bits, not " +
                          std::to_string(depthBits));
    render::Device& device = render::CurrentDevice();
    RenderTexture* t = World::Require().CreateObject<RenderTexture>();
    t->name = name;
    t->_device = &device;
    t->_deviceLifetime = device.lifetime();
    t->_target = device.CreateTarget(width, height, depthBits);
    t->_texture = device.TargetTexture(t->_target);
    // The texture belongs to the target and goes with DestroyTarget, so the Texture destructor
    // must not destroy it as well. The same flag makes Texture::Upload refuse a picture of another
    // size.
    t->_ownsTexture = false;
    t->_width = width;
    t->_height = height;
    t->_depthBits = depthBits;
    return t;
}

Image RenderTexture::ReadPixels() const {
    if (!DeviceAlive())
        throw MissingReferenceError("RenderTexture '" + name + "': its render device is gone");
    return _device->ReadPixels(_target);
}

void RenderTexture::Clear(const Color& colour) {
    if (!DeviceAlive())
        throw MissingReferenceError("RenderTexture '" + name + "': its render device is gone");
    _device->Clear(_target, colour, _depthBits > 0);
}

RenderTexture::~RenderTexture() {
    if (_target && DeviceAlive()) _device->DestroyTarget(_target);
}

int Screen::width() {
    return g_screenSize.get().x;
}
int Screen::height() {
    return g_screenSize.get().y;
}
void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0)
        throw EngineError("Screen size " + std::to_string(width) + "x" + std::to_string(height) +
                          " is not positive");
    g_screenSize = glm::ivec2(width, height);
}

}  // namespace engine

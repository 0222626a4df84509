/*
 * Creates device textures from 8-bit pictures, float data and single planes, replaces their texels
 * and frees them. Each creator checks its input before it makes the World object, so bad data
 * leaves no half-made texture behind, then records size, format and the device's lifetime. The
 * format decides which upload a texture accepts later. Uploads, sampling changes and the
 * destructor first ask DeviceAlive, since a texture can outlive its device.
 */
#include "platform/render/texture.h"

#include "platform/core/world.h"

namespace engine {

Texture* Texture::Create(const Image& image, const std::string& name) {
    if (image.empty()) throw EngineError("Texture '" + name + "': the picture is empty");
    render::Device& device = render::CurrentDevice();
    Texture* t = World::Require().CreateObject<Texture>();
    t->name = name;
    t->_device = &device;
    // Held as a weak pointer: it does not keep the device alive, but expires with it, which is
    // what DeviceAlive tests.
    t->_deviceLifetime = device.lifetime();
    t->_texture = device.CreateTexture(image);
    t->_width = image.width;
    t->_height = image.height;
    // Only textures made here get a coverage; float and plane textures leave it null.
    t->_coverage = std::make_shared<const PictureCoverage>(image);
    return t;
}

Texture* Texture::CreateFloat(const FloatImage& data, const std::string& name) {
    if (data.empty()) throw EngineError("Texture '" + name + "': the float data is empty");
    // Four floats a texel: 4x2 needs 32. The cast comes first so that the product is worked out in
    // size_t, not int.
    if (data.rgba.size() != size_t(data.width) * data.height * 4)
        throw EngineError("Texture '" + name + "': " + std::to_string(data.rgba.size()) +
                          " floats for " + std::to_string(data.width) + "x" +
                          std::to_string(data.height) + " RGBA texels");
    render::Device& device = render::CurrentDevice();
    Texture* t = World::Require().CreateObject<Texture>();
    t->name = name;
    t->_device = &device;
    t->_deviceLifetime = device.lifetime();
    t->_texture = device.CreateFloatTexture(data);
    t->_width = data.width;
    t->_height = data.height;
    // Marks the texture as float data, which makes Upload refuse 8-bit pictures.
    t->_format = TextureFormat::Rgba32F;
    return t;
}

namespace {

// Checks a plane and derives its format, for both creation and upload. A 4x2 plane with 2 channels
// must hold exactly 16 bytes and gives Rg8.
TextureFormat PlaneFormat(const Plane& plane, const std::string& name) {
    if (plane.empty()) throw EngineError("Texture '" + name + "': the plane is empty");
    if (plane.channels != 1 && plane.channels != 2)
        throw EngineError("Texture '" + name + "': a plane has 1 or 2 channels, not " +
                          std::to_string(plane.channels));
    if (plane.data.size() != size_t(plane.width) * plane.height * plane.channels)
        throw EngineError("Texture '" + name + "': " + std::to_string(plane.data.size()) +
                          " bytes for " + std::to_string(plane.width) + "x" +
                          std::to_string(plane.height) + " texels of " +
                          std::to_string(plane.channels) + " channels");
    return plane.channels == 1 ? TextureFormat::R8 : TextureFormat::Rg8;
}

}  // namespace

Texture* Texture::CreatePlane(const Plane& plane, const std::string& name) {
    const TextureFormat format = PlaneFormat(plane, name);
    render::Device& device = render::CurrentDevice();
    Texture* t = World::Require().CreateObject<Texture>();
    t->name = name;
    t->_device = &device;
    t->_deviceLifetime = device.lifetime();
    t->_texture = device.CreatePlaneTexture(plane);
    t->_width = plane.width;
    t->_height = plane.height;
    t->_format = format;
    return t;
}

// The plane itself is checked first, then the texture's kind, then the device, so nothing changes
// when any check fails.
void Texture::UploadPlane(const Plane& plane) {
    const TextureFormat format = PlaneFormat(plane, name);
    if (!isPlane())
        throw EngineError("Texture '" + name + "' is not a plane texture: it takes no plane");
    if (!DeviceAlive())
        throw MissingReferenceError("Texture '" + name + "': its render device is gone");
    // Size and format are recorded only after the device call, so an exception from it leaves the
    // old values. The format is set again because a plane may change from one channel to two.
    _device->UploadPlane(_texture, plane);
    _width = plane.width;
    _height = plane.height;
    _format = format;
}

void Texture::Upload(const Image& image) {
    if (image.empty()) throw EngineError("Texture '" + name + "': the picture is empty");
    if (isFloat())
        throw EngineError("Texture '" + name + "' holds float data: it takes no 8-bit picture");
    if (isPlane())
        throw EngineError("Texture '" + name +
                          "' is a plane texture: it takes planes, not pictures");
    if (!DeviceAlive())
        throw MissingReferenceError("Texture '" + name + "': its render device is gone");
    // A texture that does not own its device texture is a render target's colour, whose size is
    // fixed by the target.
    if (!_ownsTexture && (image.width != _width || image.height != _height))
        throw EngineError("RenderTexture '" + name + "' is " + std::to_string(_width) + "x" +
                          std::to_string(_height) + ": cannot upload a picture of " +
                          std::to_string(image.width) + "x" + std::to_string(image.height));
    _device->UploadTexture(_texture, image);
    _coverage.reset();  // pictures uploaded again and again (the camera's) are not looked at
    _width = image.width;
    _height = image.height;
}

// Changes only how the texture is read; texels, size and coverage stay as they are.
void Texture::SetSampling(bool linear, bool repeat) {
    if (!DeviceAlive())
        throw MissingReferenceError("Texture '" + name + "': its render device is gone");
    _device->SetTextureSampling(_texture, linear, repeat);
}

// Frees the device texture only if one was made, it is not a render target's colour (freed with
// the target), and the device still exists; otherwise `_device` would be a dangling pointer.
Texture::~Texture() {
    if (_texture && _ownsTexture && DeviceAlive()) _device->DestroyTexture(_texture);
}

}  // namespace engine

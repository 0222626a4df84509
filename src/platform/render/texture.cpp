#include "platform/render/texture.h"

#include "platform/core/world.h"

namespace engine {

Texture* Texture::Create(const Image& image, const std::string& name) {
    if (image.empty()) throw EngineError("Texture '" + name + "': the picture is empty");
    render::Device& device = render::CurrentDevice();
    Texture* t = World::Require().CreateObject<Texture>();
    t->name = name;
    t->_device = &device;
    t->_deviceLifetime = device.lifetime();
    t->_texture = device.CreateTexture(image);
    t->_width = image.width;
    t->_height = image.height;
    t->_coverage = std::make_shared<const PictureCoverage>(image);
    return t;
}

Texture* Texture::CreateFloat(const FloatImage& data, const std::string& name) {
    if (data.empty()) throw EngineError("Texture '" + name + "': the float data is empty");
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
    t->_float = true;
    return t;
}

void Texture::Upload(const Image& image) {
    if (image.empty()) throw EngineError("Texture '" + name + "': the picture is empty");
    if (_float)
        throw EngineError("Texture '" + name + "' holds float data: it takes no 8-bit picture");
    if (!DeviceAlive())
        throw MissingReferenceError("Texture '" + name + "': its render device is gone");
    if (!_ownsTexture && (image.width != _width || image.height != _height))
        throw EngineError("RenderTexture '" + name + "' is " + std::to_string(_width) + "x" +
                          std::to_string(_height) + ": cannot upload a picture of " +
                          std::to_string(image.width) + "x" + std::to_string(image.height));
    _device->UploadTexture(_texture, image);
    _coverage.reset();  // pictures uploaded again and again (the camera's) are not looked at
    _width = image.width;
    _height = image.height;
}

void Texture::SetSampling(bool linear, bool repeat) {
    if (!DeviceAlive())
        throw MissingReferenceError("Texture '" + name + "': its render device is gone");
    _device->SetTextureSampling(_texture, linear, repeat);
}

Texture::~Texture() {
    if (_texture && _ownsTexture && DeviceAlive()) _device->DestroyTexture(_texture);
}

}  // namespace engine

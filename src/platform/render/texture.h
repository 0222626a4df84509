#pragma once
// Textures: pictures on the graphics device. A Texture made from a PNG (through
// the content loader) or from an Image; RenderTexture (render_texture.h) is a
// texture that can be drawn into.
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/device.h"
#include "platform/render/image.h"
#include "platform/render/picture_coverage.h"
#include "platform/render/planar_image.h"

namespace engine {

enum class TextureFormat {
    Rgba8,    // pictures
    Rgba32F,  // float data
    R8,       // a plane of one channel (luma, or U or V alone)
    Rg8,      // a plane of two channels (U and V interleaved)
};

class Texture : public Object {
  public:
    const char* ClassName() const override { return "Texture"; }
    int width() const { return _width; }
    int height() const { return _height; }
    render::TextureId deviceTexture() const { return _texture; }
    // A texture with the picture's size and pixels; uploaded at once.
    static Texture* Create(const Image& image, const std::string& name = "");
    // A float-data texture (RGBA32F, nearest): vertex animation textures.
    static Texture* CreateFloat(const FloatImage& data, const std::string& name = "");
    // A plane of a planar picture (R8 or RG8 by its channels; linear, clamped).
    static Texture* CreatePlane(const Plane& plane, const std::string& name = "");
    TextureFormat format() const { return _format; }
    bool isFloat() const { return _format == TextureFormat::Rgba32F; }
    bool isPlane() const { return _format == TextureFormat::R8 || _format == TextureFormat::Rg8; }
    // Replaces the pixels (same or new size), e.g. the camera picture each frame.
    // A render texture accepts only a picture of its own size.
    void Upload(const Image& image);
    // Replaces a plane texture's texels (size and channels may change).
    void UploadPlane(const Plane& plane);
    // Bilinear or nearest filtering; clamp to edge (the default) or repeat.
    void SetSampling(bool linear, bool repeat);
    // Where the picture shows anything, for a texture made from an Image and
    // not uploaded since (nullptr otherwise: then all of it counts as shown).
    const PictureCoverage* coverage() const { return _coverage.get(); }
    ~Texture() override;

  protected:
    int _width = 0, _height = 0;
    render::TextureId _texture{};
    // The device that holds `_texture`, and whether it still exists.
    render::Device* _device = nullptr;
    std::weak_ptr<const void> _deviceLifetime;
    TextureFormat _format = TextureFormat::Rgba8;
    bool _ownsTexture = true;  // false: a render target's colour, freed with it
    std::shared_ptr<const PictureCoverage> _coverage;
    bool DeviceAlive() const { return _device && !_deviceLifetime.expired(); }
};

}  // namespace engine

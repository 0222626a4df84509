#pragma once
// The finished frame as a video encoder takes it, made on the device: one
// last full-screen pass turns the RGBA frame into NV12 planes (BT.601, limited
// range: what the encoder's own conversion of RGB gave it), packed into an
// RGBA target a quarter as wide and one and a half times as high, so a
// read-back moves 1.5 bytes a pixel and the CPU converts nothing. Planes()
// finds the planes in a read-back of that target, on either device: its
// bottom row is the top of the luma plane.
#include "platform/core/engine.h"
#include "platform/render/fwd.h"
#include "platform/render/image.h"
#include "platform/render/planar_image.h"

namespace engine {

class EncoderPlanes {
  public:
    // Whether frames of this size pack whole: a width that is a multiple of 4
    // and an even height.
    static bool Fits(int width, int height);

    // Makes the target and the material in the current World; an EngineError
    // when the size does not fit.
    // They are the World's, as a frame renderer's targets are.
    EncoderPlanes(int width, int height);
    EncoderPlanes(const EncoderPlanes&) = delete;
    EncoderPlanes& operator=(const EncoderPlanes&) = delete;

    // Converts `frame` (width x height) into target().
    void Draw(Texture* frame);
    RenderTexture* target() const { return _target.get(); }

    // The planes in a read-back of target(); an EngineError when the rows are
    // not of its size.
    Nv12View Planes(const ImageView& readBack) const;

    int width() const { return _width; }
    int height() const { return _height; }

  private:
    int _width, _height;
    Ref<RenderTexture> _target;
    Ref<Material> _material;
};

}  // namespace engine

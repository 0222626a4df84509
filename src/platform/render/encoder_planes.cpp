/*
 * Packs a frame into NV12 planes by drawing it into a smaller RGBA target, each pixel of which
 * carries four bytes of plane data. Draw fills the target; once its pixels have been read back,
 * Planes finds the luma and chroma in those rows without copying them.
 */
#include "platform/render/encoder_planes.h"

#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/render/shaders/builtin_shaders.h"

namespace engine {

bool EncoderPlanes::Fits(int width, int height) {
    return width > 0 && height > 0 && width % 4 == 0 && height % 2 == 0;
}

EncoderPlanes::EncoderPlanes(int width, int height) : _width(width), _height(height) {
    if (!Fits(width, height))
        throw EngineError("EncoderPlanes: " + std::to_string(width) + "x" + std::to_string(height) +
                          " does not pack (the width a multiple of 4, the height even)");
    // A 1920x1080 frame gets a 480x1620 target: 1080 rows of luma and 540 of chroma, each 1920
    // bytes wide.
    _target = RenderTexture::Create(width / 4, height + height / 2, 0, "Encoder planes");
    _material = Material::Create(render::BuiltinShader("Engine/EncoderPlanes"), "Encoder planes");
}

void EncoderPlanes::Draw(Texture* frame) {
    if (!frame) throw MissingReferenceError("EncoderPlanes: the frame is missing");
    if (frame->width() != _width || frame->height() != _height)
        throw EngineError("EncoderPlanes: a frame of " + std::to_string(frame->width()) + "x" +
                          std::to_string(frame->height()) + " for planes of " +
                          std::to_string(_width) + "x" + std::to_string(_height));
    Graphics::Blit(frame, _target.Checked(), _material.Checked());
}

Nv12View EncoderPlanes::Planes(const ImageView& rows) const {
    if (rows.width != _width / 4 || rows.height != _height + _height / 2 || rows.empty())
        throw EngineError("EncoderPlanes: a read-back of " + std::to_string(rows.width) + "x" +
                          std::to_string(rows.height) + " is not of the planes' target");
    // Bottom row first: the luma plane's top row is the view's last.
    Nv12View v;
    v.width = _width, v.height = _height;
    v.luma = rows.row(rows.height - 1);
    v.lumaStride = -rows.stride;
    // For height 1080 the view has 1620 rows: luma runs from row 1619 up to 540, chroma from 539
    // up to 0, hence the negated stride.
    v.chroma = rows.row(rows.height - 1 - _height);
    v.chromaStride = -rows.stride;
    return v;
}

}  // namespace engine

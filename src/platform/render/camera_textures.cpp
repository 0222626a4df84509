#include "platform/render/camera_textures.h"

#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace engine {

namespace {

void Fill(Ref<Texture>& texture, const Plane& plane, const char* name) {
    if (Texture* t = texture.get())
        t->UploadPlane(plane);
    else
        texture = Texture::CreatePlane(plane, name);
}

}  // namespace

void CameraTextures::Upload(const Image& picture) {
    if (Texture* t = _rgb.get())
        t->Upload(picture);
    else
        _rgb = Texture::Create(picture, "CameraPicture");
    _planar = false;
    _width = picture.width, _height = picture.height;
}

void CameraTextures::Upload(const PlanarImage& picture) {
    if (picture.empty() || picture.luma.empty() || picture.chroma1.empty() ||
        (picture.layout == PlaneLayout::I420 && picture.chroma2.empty()))
        throw EngineError("camera picture: a planar picture needs its luma and chroma planes");
    Fill(_luma, picture.luma, "CameraLuma");
    Fill(_chroma1, picture.chroma1, "CameraChroma");
    if (picture.layout == PlaneLayout::I420) Fill(_chroma2, picture.chroma2, "CameraChromaV");
    _planar = true;
    _layout = picture.layout;
    _matrix = picture.matrix;
    _fullRange = picture.fullRange;
    _width = picture.width, _height = picture.height;
}

Texture* CameraTextures::mainTexture() const {
    return _planar ? _luma.get() : _rgb.get();
}
Texture* CameraTextures::uvTexture1() const {
    return _planar ? _chroma1.get() : nullptr;
}
Texture* CameraTextures::uvTexture2() const {
    return _planar && _layout == PlaneLayout::I420 ? _chroma2.get() : nullptr;
}

std::vector<std::string> CameraTextures::keywords() const {
    if (!_planar) return {};
    std::vector<std::string> out{_layout == PlaneLayout::Nv12 ? NV12 : I420};
    if (_matrix == ColourMatrix::Bt709) out.push_back(BT709);
    if (_fullRange) out.push_back(FULL_RANGE);
    return out;
}

void CameraTextures::ApplyTo(Material& material) const {
    material.SetTexture("_MainTex", mainTexture());
    material.SetTexture("_UVTex1", uvTexture1());
    material.SetTexture("_UVTex2", uvTexture2());
    for (const char* k : {NV12, I420, BT709, FULL_RANGE}) material.DisableKeyword(k);
    for (const std::string& k : keywords()) material.EnableKeyword(k);
}

}  // namespace engine

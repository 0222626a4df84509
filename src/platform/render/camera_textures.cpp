#include "platform/render/camera_textures.h"

#include "platform/render/camera_frame.h"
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

// `out` (reused from frame to frame) takes u and v interleaved.
void Interleave(const Plane& u, const Plane& v, Plane& out) {
    const size_t n = size_t(u.width) * size_t(u.height);
    if (u.width != v.width || u.height != v.height || u.channels != 1 || v.channels != 1 ||
        u.data.size() < n || v.data.size() < n)
        throw EngineError("camera picture: the U and V planes differ in size or shape");
    if (out.width != u.width || out.height != u.height || out.channels != 2)
        out = Plane(u.width, u.height, 2);
    const uint8_t* pu = u.data.data();
    const uint8_t* pv = v.data.data();
    uint8_t* o = out.data.data();
    for (size_t i = 0; i < n; ++i) o[2 * i] = pu[i], o[2 * i + 1] = pv[i];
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
    // U and V side by side in one two-channel plane, as phones hand the camera
    // picture: the shader then fetches twice a pixel, not three times, and at
    // full-screen sizes those fetches are most of the pass. Checked before
    // anything is uploaded, so a bad picture leaves the last one in place.
    const bool threePlanes = picture.layout == PlaneLayout::I420;
    if (threePlanes) Interleave(picture.chroma1, picture.chroma2, _interleaved);
    Fill(_luma, picture.luma, "CameraLuma");
    Fill(_chroma1, threePlanes ? _interleaved : picture.chroma1, "CameraChroma");
    _planar = true;
    _matrix = picture.matrix;
    _fullRange = picture.fullRange;
    _width = picture.width, _height = picture.height;
}

void CameraTextures::Upload(const CameraFrame& frame) {
    if (frame.planar())
        Upload(frame.planes());
    else if (frame.format() == CameraFrame::Format::Rgba)
        Upload(frame.picture());
    else
        throw EngineError("camera picture: the camera frame holds no picture yet");
}

Texture* CameraTextures::mainTexture() const {
    return _planar ? _luma.get() : _rgb.get();
}
Texture* CameraTextures::uvTexture1() const {
    return _planar ? _chroma1.get() : nullptr;
}
std::vector<std::string> CameraTextures::keywords() const {
    if (!_planar) return {};
    std::vector<std::string> out{NV12};
    if (_matrix == ColourMatrix::Bt709) out.push_back(BT709);
    if (_fullRange) out.push_back(FULL_RANGE);
    return out;
}

void CameraTextures::ApplyTo(Material& material) const {
    material.SetTexture("_MainTex", mainTexture());
    material.SetTexture("_UVTex1", uvTexture1());
    material.SetTexture("_UVTex2", nullptr);
    for (const char* k : {NV12, I420, BT709, FULL_RANGE}) material.DisableKeyword(k);
    for (const std::string& k : keywords()) material.EnableKeyword(k);
}

}  // namespace engine

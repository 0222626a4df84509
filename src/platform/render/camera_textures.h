#pragma once
// The camera picture on the device, as the background plane's material reads
// it through the built-in shader "Engine/CameraPicture": a still picture in one
// RGBA texture ("_MainTex"), or a video frame's planes as a phone camera
// delivers them, luma in "_MainTex" and U and V interleaved in "_UVTex1"
// (NV12; a decoder's three I420 planes have their U and V interleaved on the
// way), with keywords for the layout, the colour matrix and the range. The
// colours are not converted on the CPU.
//
// The texture objects stay the same from one upload to the next, so materials
// that were given them once (the half spheres of a camera dome) follow the
// live picture.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/fwd.h"
#include "platform/render/image.h"
#include "platform/render/planar_image.h"

namespace engine {

class CameraTextures {
  public:
    static constexpr const char* SHADER = "Engine/CameraPicture";
    static constexpr const char* NV12 = "YUV_NV12";
    static constexpr const char* I420 = "YUV_I420";
    static constexpr const char* BT709 = "YUV_BT709";
    static constexpr const char* FULL_RANGE = "YUV_FULL_RANGE";

    // The textures are made on the first upload (so the World's device must
    // be there) and refilled by later ones.
    void Upload(const Image& picture);
    void Upload(const PlanarImage& picture);
    // The World's camera frame as it is: its planes, or its RGBA picture.
    void Upload(const CameraFrame& frame);
    // Puts the last picture's textures on `material`, and its keywords (the
    // others of the four switched off).
    void ApplyTo(Material& material) const;
    // The last picture's keywords: none for a still.
    std::vector<std::string> keywords() const;

    int width() const { return _width; }
    int height() const { return _height; }
    bool planar() const { return _planar; }
    // "_MainTex" and "_UVTex1" as ApplyTo sets them (null where unused); it
    // clears "_UVTex2", the third plane's place that authored materials may use.
    Texture* mainTexture() const;
    Texture* uvTexture1() const;

  private:
    Ref<Texture> _rgb, _luma, _chroma1;
    Plane _interleaved;
    bool _planar = false;
    ColourMatrix _matrix = ColourMatrix::Bt601;
    bool _fullRange = false;
    int _width = 0, _height = 0;
};

}  // namespace engine

#pragma once
// A render target: colour RGBA8 and an optional depth buffer, allocated on the
// device when made, never resized.
#include "platform/render/texture.h"

namespace engine {

class RenderTexture : public Texture {
  public:
    const char* ClassName() const override { return "RenderTexture"; }
    // depthBits: 0, 16 or 24.
    static RenderTexture* Create(int width, int height, int depthBits = 16,
                                 const std::string& name = "");
    int depthBits() const { return _depthBits; }
    render::TargetId deviceTarget() const { return _target; }
    // Reads the pixels back (tests, the player's video writer).
    Image ReadPixels() const;
    // Fills colour (and depth, when there is one) on the device.
    void Clear(const Color& colour);
    ~RenderTexture() override;

  private:
    int _depthBits = 0;
    render::TargetId _target{};
};

// The screen: the size of the picture the player writes. The program (or the
// FrameRenderer) sets it per World; 720 x 1280 until then.
struct Screen {
    static int width();
    static int height();
    static void SetSize(int width, int height);
};

}  // namespace engine

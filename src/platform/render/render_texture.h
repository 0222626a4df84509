#pragma once
// A render target: colour RGBA8 and an optional depth buffer, allocated on the
// device when made, never resized.
#include "platform/render/texture.h"

namespace engine {

class RenderTexture : public Texture {
public:
    const char* ClassName() const override { return "RenderTexture"; }
    // depthBits: 0, 16 or 24.
    static RenderTexture* Create(int width, int height, int depthBits = 16, const std::string& name = "");
    int depthBits() const { return _depthBits; }
    render::TargetId deviceTarget() const { return _target; }
    // Reads the pixels back (tests, the player's video writer).
    Image ReadPixels() const;

private:
    int _depthBits = 0;
    render::TargetId _target{};
};

// The screen: the size of the picture the player writes.
struct Screen {
    static int width();
    static int height();
};

}  // namespace engine

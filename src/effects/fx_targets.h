#pragma once
// The effects' render targets: made once, before their owner's first frame, at
// the screen's size of that moment, with 16-bit depth and RGBA8 colour; never
// resized and never released by the effects.
#include <string>

#include "platform/core/engine.h"

namespace engine {
class RenderTexture;
}

engine::RenderTexture* MakeScreenTarget(const std::string& name);

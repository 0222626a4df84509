#pragma once
// The effects' names, declared, and their registration.
namespace engine {
class TypeRegistry;
}

class Fx;
class PostEffect;
class PostFxComposit;
class PostFxFBMDistort;
class PostFxGlitch;
class PostFxNoise;
class PostFxOpticalDistort;
class PostFxStack;
class PostProcessingBloomManager;
class PostProcessingGlitchManager;

namespace effects {

// Every effect class above, and the effects' built-in shaders.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace effects

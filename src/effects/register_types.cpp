/*
 * Makes the effect behaviours known to the engine by name. One function enters them in the
 * registry it is handed, each as a class, a name string and a one-sentence description, and then
 * has the embedded shaders registered. It keeps no state of its own: what a call leaves behind
 * lies in the registry and wherever the shader call puts its work.
 */
#include "effects/embedded_shaders.h"
#include "effects/fwd.h"
#include "effects/fx.h"
#include "effects/post_effect.h"
#include "effects/post_fx_composit.h"
#include "effects/post_fx_fbm_distort.h"
#include "effects/post_fx_glitch.h"
#include "effects/post_fx_noise.h"
#include "effects/post_fx_optical_distort.h"
#include "effects/post_fx_stack.h"
#include "effects/post_processing_bloom_manager.h"
#include "effects/post_processing_glitch_manager.h"
#include "platform/core/type_registry.h"

namespace effects {

// The template argument picks the class, the first string the name it is entered under. The
// compiler does not tie the two together, so renaming a class leaves its string as it was, and a
// changed string is a changed name for whoever looks it up.
void RegisterTypes(engine::TypeRegistry& types) {
    // Adjacent literals are joined into one string, so the space that ends a piece keeps two words
    // apart.
    types.Register<Fx>("Fx",
                       "A full-screen image effect with an on switch and a strength; alone "
                       "it passes the picture through");
    types.Register<PostEffect>("PostEffect",
                               "Copies the camera picture through every pass of one authored "
                               "material");
    types.Register<PostFxComposit>("PostFxComposit",
                                   "An effect made of effects: runs those that are on and fans "
                                   "its strength out to them");
    types.Register<PostFxFBMDistort>("PostFxFBMDistort",
                                     "Offsets the picture's coordinates by fractal noise scaled "
                                     "by the strength");
    types.Register<PostFxGlitch>("PostFxGlitch",
                                 "Displaces blocks of the picture and splits its colours, scaled "
                                 "by the strength");
    types.Register<PostFxNoise>("PostFxNoise",
                                "Adds film grain and scan lines scaled by the strength; also a "
                                "camera image pass of its own");
    types.Register<PostFxOpticalDistort>("PostFxOpticalDistort",
                                         "Bends the picture inside a mask and blends it with the "
                                         "previous run's input");
    types.Register<PostFxStack>("PostFxStack",
                                "Sends the camera picture through the effects of its stack that "
                                "are on, in list order");
    types.Register<PostProcessingBloomManager>(
        "PostProcessingBloomManager",
        "One switch and one strength for the bloom of the PostProcessing on its node");
    types.Register<PostProcessingGlitchManager>(
        "PostProcessingGlitchManager",
        "One switch and one strength for the glitch: drives the PostFxNoise on its node");
    // Takes no registry, so the shaders are entered apart from the types above.
    RegisterEmbeddedShaders();
}

}  // namespace effects

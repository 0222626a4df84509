#pragma once
// Material files (*.material.json): a shader and the material's properties.
//
//     {
//       "shader": "shaders/noise.glsl",        a .glsl file, or an engine
//                                              shader: "Engine/Lit", "Engine/Unlit", ...
//       "floats":   {"_Noise": 0.5},
//       "ints":     {"_Steps": 4},
//       "vectors":  {"_Offset": [0, 0.5]},     2 to 4 numbers, the rest 0
//       "colors":   {"_Color": "#FF8800FF"},   or [r, g, b(, a)] in 0..1
//       "textures": {"_MainTex": "textures/grid.png"},
//       "keywords": ["USE_GRAIN"]
//     }
#include <string>
#include <vector>

#include "platform/content/asset_library.h"
#include "platform/content/json_file.h"
#include "platform/render/fwd.h"

namespace engine::content {

// nullptr after adding the file's problems.
Material* ReadMaterialFile(AssetLibrary& assets, const JsonFile& file, const std::string& name,
                           std::vector<Problem>& problems);

}  // namespace engine::content

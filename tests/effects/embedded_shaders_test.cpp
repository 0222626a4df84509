#include <gtest/gtest.h>

#include "platform/render/shader.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "support/world_fixture.h"

namespace vztest {

class EmbeddedEffectShaders : public WorldTest {};

// The effects' shader files are built into the engine under "Effects/<name>",
// pass for pass, so content can name them from any content root.
TEST_F(EmbeddedEffectShaders, EveryEffectShaderIsBuiltInWithItsPasses) {
    struct Case {
        const char* name;
        int passes;
    } cases[] = {{"Effects/glitch", 1},
                 {"Effects/noise", 1},
                 {"Effects/fbm_distort", 1},
                 {"Effects/optical_distort", 2}};
    for (const Case& c : cases) {
        engine::Shader* s = engine::render::BuiltinShader(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->passCount(), c.passes) << c.name;
    }
    EXPECT_EQ(engine::render::BuiltinShader("Effects/missing"), nullptr);
}

}  // namespace vztest

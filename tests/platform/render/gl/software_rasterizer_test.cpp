// Which GL renderers the player treats as software rasterizers (it then reads
// frames back as RGBA and lets the writer convert them): Mesa's CPU drivers
// and SwiftShader, by the GL_RENDERER strings they report; phone and desktop
// GPUs are not.
#include <gtest/gtest.h>

#include "platform/render/gl/gl_device.h"
#include "support/gl_fixture.h"

namespace {

using engine::render::NamesSoftwareRasterizer;

TEST(SoftwareRasterizer, KnownByTheRendererName) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"SwiftShader Device (LLVM 10.0.0)", true},
        {"Google SwiftShader", true},
        {"Mali-G78", false},
        {"Adreno (TM) 650", false},
        {"Apple A15 GPU", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesSoftwareRasterizer(c.renderer), c.software) << c.renderer;
}

class SoftwareRasterizerDeviceTest : public vztest::GlRenderTest {};

TEST_F(SoftwareRasterizerDeviceTest, TheDeviceSaysWhatItsRendererNames) {
    EXPECT_EQ(device->IsSoftwareRasterizer(), NamesSoftwareRasterizer(device->Describe()))
        << device->Describe();
}

}  // namespace

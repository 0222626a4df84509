#pragma once
// A World whose frames are drawn by a FrameRenderer with the UI installed, on
// the recording device.
#include <memory>

#include "platform/render/frame_renderer.h"
#include "platform/render/recording/recording_device.h"
#include "platform/render/render_texture.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_world_fixture.h"

namespace vztest {

class UIFrameTest : public UIWorldTest {
  protected:
    static constexpr int WIDTH = 108, HEIGHT = 192;
    engine::render::RecordingDevice device;
    std::unique_ptr<engine::FrameRenderer> renderer;

    void SetUp() override {
        renderer = std::make_unique<engine::FrameRenderer>(world, device, WIDTH, HEIGHT);
        engine::UIRenderer::Install(world, *renderer);
    }
    // The materials of the mesh draws onto the screen since the last clear of
    // the command list, in order.
    std::vector<std::string> UIDraws() const {
        std::vector<std::string> names;
        for (const auto& c : device.Commands(engine::render::RecordedCommand::Kind::DrawMesh))
            if (c.destination == renderer->screen()->deviceTarget()) names.push_back(c.material);
        return names;
    }
};

}  // namespace vztest

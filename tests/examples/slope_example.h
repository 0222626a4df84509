#pragma once
// The slope example (examples/slope) loaded into a World the way the player
// loads it, on the recording device: its scene, and on request its recorded
// walk attached as the tracking source.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ar/ar_session.h"
#include "platform/ar/replay/session_file.h"
#include "platform/ar/replay/session_replay.h"
#include "platform/content/content_loader.h"
#include "platform/core/engine.h"
#include "platform/render/recording/recording_device.h"
#include "platform/render/render_texture.h"
#include "platform/services/standard_services.h"

namespace vztest {

inline std::filesystem::path SlopeExample() {
    return std::filesystem::path(VUZ_SOURCE_DIR) / "examples/slope";
}
inline const char* SLOPE_SCENE = "scenes/slope.scene.json";
inline const char* SLOPE_SESSION = "session/walk.json";

class SlopeExampleTest : public ::testing::Test {
  protected:
    static constexpr double kDt = 1.0 / 30.0;
    engine::render::RecordingDevice device;
    std::unique_ptr<engine::World> world;
    engine::Registration deviceLoan;
    std::unique_ptr<engine::content::ContentLoader> loader;

    void SetUp() override {
        world = std::make_unique<engine::World>();
        engine::InstallStandardServices(*world);
        deviceLoan = world->context().lend<engine::render::Device>(device);
        loader = std::make_unique<engine::content::ContentLoader>(*world, SlopeExample());
    }
    void TearDown() override {
        loader.reset();
        world.reset();
    }

    void LoadScene() {
        try {
            loader->LoadScene(SLOPE_SCENE);
        } catch (const engine::EngineError& e) {
            FAIL() << e.what();
        }
    }
    // The scene with its walk replaying, on a screen of the recording's size
    // (taps land where they were recorded).
    engine::ar::Session LoadSceneWithWalk() {
        LoadScene();
        engine::ar::Session session =
            engine::ar::LoadSession((SlopeExample() / SLOPE_SESSION).string());
        if (session.screen) engine::Screen::SetSize(session.screen->x, session.screen->y);
        engine::ar::SessionReplay::Attach(*world, session);
        return session;
    }
};

}  // namespace vztest

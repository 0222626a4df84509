#pragma once
// The facade example (examples/facade) loaded into a World the way the player
// loads it, on the recording device: its start scene (the scene cycling tool,
// which loads the facade scenes) with its recorded walk attached.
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

namespace vztest {

inline std::filesystem::path FacadeExample() {
    return std::filesystem::path(VUZ_SOURCE_DIR) / "examples/facade";
}
inline const char* FACADE_START_SCENE = "scenes/facade_seq.scene.json";
inline const char* FACADE_SESSION = "session/walk.json";

class FacadeExampleTest : public ::testing::Test {
  protected:
    static constexpr double kDt = 1.0 / 30.0;
    engine::render::RecordingDevice device;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::content::ContentLoader> loader;

    void SetUp() override {
        world = std::make_unique<engine::World>();
        world->SetService<engine::render::Device>(&device);
        engine::ar::ArSession::Install(*world);
        loader = std::make_unique<engine::content::ContentLoader>(*world, FacadeExample());
        loader->InstallSceneLoader();
    }
    void TearDown() override {
        loader.reset();
        world.reset();
    }

    // The start scene with the walk replaying, on a screen of the recording's
    // size (taps land where they were recorded).
    engine::ar::Session LoadWithWalk() {
        try {
            loader->LoadScene(FACADE_START_SCENE);
        } catch (const engine::EngineError& e) {
            ADD_FAILURE() << e.what();
        }
        engine::ar::Session session =
            engine::ar::LoadSession((FacadeExample() / FACADE_SESSION).string());
        if (session.screen) engine::Screen::SetSize(session.screen->x, session.screen->y);
        engine::ar::SessionReplay::Attach(*world, session);
        return session;
    }
};

}  // namespace vztest

#pragma once
// An example's content (examples/<name>) loaded into a World the way the player
// loads it, on the recording device, with its scenes index installed for
// additive loads; and the `vuruz` program run on it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ar/ar_session.h"
#include "platform/ar/replay/session_file.h"
#include "platform/ar/replay/session_replay.h"
#include "platform/content/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/media/media_probe.h"
#include "platform/media/sound_conversion.h"
#include "platform/render/recording/recording_device.h"
#include "platform/render/render_texture.h"
#include "platform/services/standard_services.h"

namespace vztest {

class ExampleWorldTest : public ::testing::Test {
  protected:
    static constexpr double kDt = 1.0 / 30.0;
    engine::render::RecordingDevice device;
    std::unique_ptr<engine::World> world;
    engine::Registration deviceLoan;
    std::unique_ptr<engine::content::ContentLoader> loader;

    explicit ExampleWorldTest(std::filesystem::path root) : _root(std::move(root)) {}

    void SetUp() override {
        world = std::make_unique<engine::World>();
        engine::InstallStandardServices(*world);
        deviceLoan = world->context().lend<engine::render::Device>(device);
        loader = std::make_unique<engine::content::ContentLoader>(*world, _root);
        loader->InstallSceneLoader();
    }
    void TearDown() override {
        loader.reset();
        world.reset();
    }

    // `scene` root-relative; a refused scene fails the test.
    void LoadExampleScene(const std::string& scene) {
        try {
            loader->LoadScene(scene);
        } catch (const engine::EngineError& e) {
            FAIL() << e.what();
        }
    }
    // The scene with the recorded session replaying, on a screen of the
    // recording's size (taps land where they were recorded).
    engine::ar::Session LoadExampleSceneWithSession(const std::string& scene,
                                                    const std::string& sessionFile) {
        LoadExampleScene(scene);
        engine::ar::Session session = engine::ar::LoadSession((_root / sessionFile).string());
        if (session.screen) engine::Screen::SetSize(session.screen->x, session.screen->y);
        engine::ar::SessionReplay::Attach(*world, session);
        return session;
    }

  private:
    std::filesystem::path _root;
};

// One run of `vuruz play` (next to the test program) in a fresh folder, with
// its log file read back.
struct PlayerRun {
    bool exitedWithZero = false;
    std::string log;     // the --log file
    std::string output;  // what it printed
    // With a video: its streams, and its sound track decoded (48 kHz stereo).
    std::optional<engine::MediaFileInfo> video;
    std::optional<engine::DecodedSound> sound;
};
namespace example_detail {
inline std::string Quote(const std::string& s) {
    return "'" + s + "'";
}
inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace example_detail

// The info lines of a player's log: each line's time and text.
struct LogEvent {
    double time;
    std::string text;
};

inline std::vector<LogEvent> ReadLog(const std::string& log) {
    std::vector<LogEvent> out;
    const std::regex line(R"(\[frame \d+, ([0-9.]+) s\] info: (.*))");
    std::istringstream in(log);
    std::string l;
    std::smatch m;
    while (std::getline(in, l))
        if (std::regex_match(l, m, line)) out.push_back({std::stod(m[1]), m[2]});
    return out;
}

// `arguments` follow `play`; `--log` is added. With `video`, the run also
// writes an MP4 (into the run's folder, removed afterwards).
inline PlayerRun RunPlayer(const std::vector<std::string>& arguments, bool video) {
    const std::filesystem::path player =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vuruz";
    PlayerRun run;
    if (!std::filesystem::exists(player)) {
        run.output = player.string() + " is not built";
        return run;
    }
    static int runs = 0;
    const std::filesystem::path tmp =
        std::filesystem::temp_directory_path() /
        ("vuruz-example-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    std::filesystem::create_directories(tmp);
    std::string command = example_detail::Quote(player.string()) + " play";
    for (const std::string& a : arguments) command += " " + example_detail::Quote(a);
    if (video) command += " --out " + example_detail::Quote((tmp / "run.mp4").string());
    command += " --log " + example_detail::Quote((tmp / "run.log").string()) + " >" +
               example_detail::Quote((tmp / "out.txt").string()) + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    run.exitedWithZero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.log = example_detail::ReadAll(tmp / "run.log");
    run.output = example_detail::ReadAll(tmp / "out.txt");
    if (video && std::filesystem::exists(tmp / "run.mp4")) {
        try {
            run.video = engine::ProbeMediaFile((tmp / "run.mp4").string());
            run.sound = engine::DecodeSoundFile((tmp / "run.mp4").string());
        } catch (const engine::EngineError& e) {
            run.output += std::string("\nthe video cannot be read back: ") + e.what();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
    return run;
}

}  // namespace vztest

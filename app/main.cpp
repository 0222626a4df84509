// vuruz: plays authored AR scenes headless and checks content files.
#include <CLI/CLI.hpp>
#include <iostream>

#include "check_command.h"
#include "exit_codes.h"
#include "modules/register_all_types.h"
#include "platform/core/type_registry.h"
#include "play_command.h"
#include "register_types.h"

namespace {

const char* FOOTER = R"(
Exit codes:
  0  success
  1  content errors: a scene, template, asset or session file has problems
     (each printed as file:line:column: reason, or file#/json/pointer: reason)
  2  usage: a bad command line, or a named file or folder that does not exist
  3  runtime or device failure: no GL device, an output that cannot be written

A SCENE is a scene file (its content root is the nearest folder above it that
holds scenes.json, else its own folder), a content folder (its scenes.json's
start scene), or with --root a scene name from that root's scenes.json.)";

}  // namespace

int main(int argc, char** argv) {
    modules::RegisterAllTypes(engine::TypeRegistry::Get());
    vuruz::RegisterTypes(engine::TypeRegistry::Get());

    CLI::App app{"vuruz: plays authored AR scenes headless and checks content files"};
    app.footer(FOOTER);
    app.require_subcommand(1);

    vuruz::PlayOptions play;
    CLI::App* playCmd =
        app.add_subcommand("play", "run a scene headless at 30 frames per second and record it");
    playCmd
        ->add_option("SCENE", play.scene, "scene file, content folder, or scene name (with --root)")
        ->required();
    playCmd->add_option("--root", play.root, "the content root (default: found from SCENE)");
    playCmd->add_option("--session", play.session,
                        "recorded AR session (JSON) that drives tracking and input");
    auto* out = playCmd->add_option("--out", play.out, "write the frames as an MP4 video (H.264, else mp4v)");
    auto* frames =
        playCmd->add_option("--frames", play.frames, "write the frames as PNG pictures into DIR");
    out->excludes(frames);
    frames->excludes(out);
    playCmd->add_option("--size", play.size, "picture size WIDTHxHEIGHT")->capture_default_str();
    playCmd->add_option("--seconds", play.seconds,
                        "seconds to run (default: the session's length, else 5)");
    playCmd->add_option("--seed", play.seed, "seed of the World's random generator")
        ->capture_default_str();
    playCmd->add_option("--log", play.log, "also write the log to FILE");
    playCmd
        ->add_option("--backdrop", play.backdrop,
                     "camera picture colour when the session names no camera file")
        ->capture_default_str();

    vuruz::CheckOptions check;
    CLI::App* checkCmd =
        app.add_subcommand("check", "load and check scene and template files, print every problem");
    checkCmd->add_option("SCENE", check.files, "scene or template files, or content folders")
        ->required();
    checkCmd->add_option("--root", check.root, "the content root (default: found from each file)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? vuruz::EXIT_OK : vuruz::EXIT_USAGE;
    }
    try {
        if (*playCmd) return vuruz::RunPlay(play);
        return vuruz::RunCheck(check);
    } catch (const std::exception& e) {
        std::cerr << "vuruz: " << e.what() << "\n";
        return vuruz::EXIT_RUNTIME;
    }
}

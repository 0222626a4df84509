// vuruz: plays authored AR scenes headless and checks content files.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

#include "check_command.h"
#include "classes_command.h"
#include "compile_targets_command.h"
#include "evaluate_command.h"
#include "exit_codes.h"
#include "live_command.h"
#include "modules/register_all_types.h"
#include "picture_commands.h"
#include "platform/content/nearest_name.h"
#include "platform/core/type_registry.h"
#include "play_command.h"
#include "track_command.h"

namespace {

const char* FOOTER = R"(
Exit codes:
  0  success
  1  content errors: a scene, template, asset or session file has problems
     (each printed as file:line:column: reason, or file#/json/pointer: reason)
  2  usage: a bad command line, or a named file or folder that does not exist,
     or a camera that is missing or busy
  3  runtime or device failure: no GL device, an output that cannot be written,
     no display for the live window, a camera that stops

A SCENE is a scene file (its content root is the nearest folder above it that
holds scenes.json, else its own folder), a content folder (its scenes.json's
start scene), or with --root a scene name from that root's scenes.json.)";

// The first word must be a command: say which word it was and which commands
// there are, before CLI11 takes the word for a stray argument.
bool RefuseBadCommand(int argc, char** argv, const CLI::App& app) {
    if (argc >= 2 && argv[1][0] == '-') return false;  // --help, or an error CLI11 reports
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    auto list = [&](const char* last) {
        std::string out;
        for (size_t i = 0; i < names.size(); ++i)
            out += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
        return out;
    };
    if (argc < 2) {
        std::cerr << "vuruz: name a command: " << list(" or ") << " (vuruz --help tells more)\n";
        return true;
    }
    const std::string word = argv[1];
    if (std::find(names.begin(), names.end(), word) != names.end()) return false;
    std::cerr << "vuruz: unknown command '" << word << "'"
              << engine::content::DidYouMean(word, names) << "; the commands are " << list(" and ")
              << " (vuruz --help tells more)\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    modules::RegisterAllTypes(engine::TypeRegistry::Get());

    CLI::App app{"vuruz: plays authored AR scenes headless and checks content files"};
    app.footer(FOOTER);
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("vuruz ") + VUZ_VERSION);

    vuruz::PlayOptions play;
    CLI::App* playCmd =
        app.add_subcommand("play", "run a scene headless at 30 frames per second and record it");
    playCmd
        ->add_option("SCENE", play.scene, "scene file, content folder, or scene name (with --root)")
        ->required();
    playCmd->add_option("--root", play.root, "the content root (default: found from SCENE)");
    playCmd->add_option("--session", play.session,
                        "recorded AR session (JSON) that drives tracking and input");
    auto* out = playCmd->add_option("--out", play.out,
                                    "write the frames as an MP4 video (H.264, with AAC sound)");
    auto* frames =
        playCmd->add_option("--frames", play.frames, "write the frames as PNG pictures into DIR");
    out->excludes(frames);
    frames->excludes(out);
    playCmd->add_flag("--mute", play.mute, "leave the sound out of the MP4 video");
    playCmd->add_option("--size", play.size, "picture size WIDTHxHEIGHT")->capture_default_str();
    playCmd->add_option("--seconds", play.seconds,
                        "seconds of content to run, more than 0 and at most " +
                            std::to_string(int(vuruz::MAX_SECONDS)) +
                            " (24 hours; default: the session's length, else 5)");
    playCmd->add_option("--seed", play.seed, "seed of the World's random generator")
        ->capture_default_str();
    playCmd->add_option("--log", play.log, "also write the log to FILE");
    playCmd
        ->add_option("--backdrop", play.backdrop,
                     "camera picture colour when the session names no camera file")
        ->capture_default_str();

    vuruz::LiveOptions live;
    CLI::App* liveCmd = app.add_subcommand(
        "live",
        "run a scene in a window on a camera or a video in real time, with the image "
        "tracker; record it as a session");
    liveCmd
        ->add_option("SCENE", live.scene, "scene file, content folder, or scene name (with --root)")
        ->required();
    liveCmd->add_option("--root", live.root, "the content root (default: found from SCENE)");
    auto* liveCamera = liveCmd->add_option(
        "--camera", live.camera,
        std::string("the V4L2 camera device (default: ") + vuruz::DEFAULT_CAMERA + ")");
    auto* liveVideo = liveCmd->add_option("--video", live.video,
                                          "a video file as the camera, played in real time");
    liveCamera->excludes(liveVideo);
    liveVideo->excludes(liveCamera);
    liveCmd->add_flag("--loop", live.loop, "play the --video from the start again at its end")
        ->needs(liveVideo);
    liveCmd->add_option("--record", live.record,
                        "record the run as a session file (SESSION.json) with its camera video "
                        "next to it (SESSION.mp4), for vuruz play --session");
    liveCmd->add_option("--size", live.size, "window and picture size WIDTHxHEIGHT")
        ->capture_default_str();
    liveCmd->add_option("--seconds", live.seconds,
                        "end the run after this many seconds (default: when the window closes, "
                        "or the video ends)");
    liveCmd
        ->add_option("--screenshot", live.screenshot,
                     "write what the window shows at AT_SECONDS into the run as a PNG picture")
        ->expected(2)
        ->type_name("PNG AT_SECONDS");
    liveCmd->add_option("--log", live.log, "also write the log to FILE");
    liveCmd->footer(std::string("In the window: click to tap, keys are key presses, ") +
                    vuruz::STATUS_KEY +
                    " shows or hides the status (frame time, targets in view), closing the "
                    "window ends the run. Losing the window's focus pauses the app.");

    vuruz::CheckOptions check;
    CLI::App* checkCmd =
        app.add_subcommand("check", "load and check scene and template files, print every problem");
    checkCmd->add_option("SCENE", check.files, "scene or template files, or content folders")
        ->required();
    checkCmd->add_option("--root", check.root, "the content root (default: found from each file)");

    vuruz::ClassesOptions classes;
    CLI::App* classesCmd = app.add_subcommand(
        "classes", "list the classes scene files can name, with their fields and handlers");
    classesCmd->add_option("NAME", classes.name, "one class only");
    classesCmd->add_flag("--markdown", classes.markdown,
                         "write the reference as markdown (docs/classes.md is made so)");

    playCmd
        ->add_option("--quality", play.quality,
                     "the MP4's encoding: fast (x264 veryfast), balanced (medium) or best (slow, "
                     "the smallest file)")
        ->capture_default_str();
    playCmd->add_option("--targets", play.targets,
                        "with --track: a target database that vuruz compile-targets wrote for the "
                        "scene, read in place of the pictures (refused when it does not match)");
    playCmd->add_flag("--track", play.track,
                      "target statuses from the image tracker on the session's camera video, not "
                      "from the session's entries");
    playCmd->add_flag("--pass-times", play.passTimes,
                      "wait for the GL device around each pass and print each pass's milliseconds "
                      "a frame (a slower run, for measuring)");

    std::string locateTarget, locatePhoto;
    CLI::App* locateCmd = app.add_subcommand(
        "locate", "find a printed picture in a photo; print its corners and homography as JSON");
    locateCmd->add_option("TARGET", locateTarget, "the printed picture (PNG or JPEG)")->required();
    locateCmd->add_option("PHOTO", locatePhoto, "the photo to look in (PNG or JPEG)")->required();

    std::string rateImage;
    CLI::App* rateCmd =
        app.add_subcommand("rate", "score how well a picture would track, 0-100, with the reasons");
    rateCmd->add_option("IMAGE", rateImage, "the picture (PNG or JPEG)")->required();

    vuruz::EvaluateOptions evaluate;
    CLI::App* evaluateCmd = app.add_subcommand(
        "evaluate",
        "score the image tracker on a session's camera video against its recorded poses");
    evaluateCmd->add_option("--scene", evaluate.scene, "scene file, content folder, or scene name")
        ->required();
    evaluateCmd->add_option("--root", evaluate.root,
                            "the content root (default: found from SCENE)");
    evaluateCmd->add_option("--session", evaluate.session, "the session that holds the truth")
        ->required();
    evaluateCmd->add_option("--details", evaluate.details,
                            "also write one CSV row per frame and target (statuses, corner error)");
    evaluateCmd->add_option(
        "--plot", evaluate.plot,
        "also draw a PNG plot: each target's corner error (px) over the frame time (s), a line at "
        "5 px, and shaded spans where a picture is in view but not tracked");
    evaluateCmd->add_option("--targets", evaluate.targets,
                            "a target database that vuruz compile-targets wrote for the scene, "
                            "read in place of the pictures (refused when it does not match)");

    vuruz::TrackOptions track;
    CLI::App* trackCmd = app.add_subcommand(
        "track", "run the image tracker over a camera video and write its reports as a session");
    trackCmd->add_option("VIDEO", track.video, "the camera video")->required();
    trackCmd->add_option("--scene", track.scene, "scene file, content folder, or scene name")
        ->required();
    trackCmd->add_option("--root", track.root, "the content root (default: found from SCENE)");
    trackCmd->add_option("--out", track.out, "the session file to write (JSON)")->required();
    trackCmd->add_option("--intrinsics", track.intrinsics,
                         "the camera: FX,FY,CX,CY in pixels of the video, or a vertical field of "
                         "view in degrees (default: the scene's main camera's)");

    trackCmd->add_option("--targets", track.targets,
                         "a target database that vuruz compile-targets wrote for the scene: its "
                         "features in place of the pictures' (refused when it does not match)");

    vuruz::CompileTargetsOptions compile;
    CLI::App* compileCmd = app.add_subcommand(
        "compile-targets",
        "take the features of a scene's image targets once and write them as a target database");
    compileCmd->add_option("SCENE", compile.scene, "scene file, content folder, or scene name")
        ->required();
    compileCmd->add_option("--root", compile.root, "the content root (default: found from SCENE)");
    compileCmd->add_option("--out", compile.out, "the database file to write")->required();

    if (RefuseBadCommand(argc, argv, app)) return vuruz::EXIT_USAGE;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? vuruz::EXIT_OK : vuruz::EXIT_USAGE;
    }
    try {
        if (*playCmd) return vuruz::RunPlay(play);
        if (*liveCmd) return vuruz::RunLive(live);
        if (*classesCmd) return vuruz::RunClasses(classes);
        if (*locateCmd) return vuruz::RunLocate(locateTarget, locatePhoto);
        if (*rateCmd) return vuruz::RunRate(rateImage);
        if (*evaluateCmd) return vuruz::RunEvaluate(evaluate);
        if (*trackCmd) return vuruz::RunTrack(track);
        if (*compileCmd) return vuruz::RunCompileTargets(compile);
        return vuruz::RunCheck(check);
    } catch (const std::exception& e) {
        std::cerr << "vuruz: " << e.what() << "\n";
        return vuruz::EXIT_RUNTIME;
    }
}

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
#include "platform/core/errors.h"
#include "platform/core/type_registry.h"
#include "play_command.h"
#include "run_support.h"
#include "track_command.h"

namespace {

// A raw string, printed with its line breaks as they stand; the newline right after the opening
// bracket sets the text off from the options above it. The numbers are typed by hand, so a change
// to the exit code constants has to be made here too.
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
    // The argc test comes first because argv[1] may only be read when there is one. An empty word
    // ("") does not start with '-' and goes on to be refused as unknown.
    if (argc >= 2 && argv[1][0] == '-') return false;  // --help, or an error CLI11 reports
    std::vector<std::string> names;
    // The empty filter matters: get_subcommands({}) gives every command that was added, while
    // get_subcommands() gives those found by parsing, of which there are none yet. So this runs
    // after the Add functions and before app.parse.
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    // Joins the names with commas and puts `last` before the final one: play, live, check with "
    // or " gives "play, live or check". A single name gets no separator, because i == 0 is tested
    // first.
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
    // The whole word has to match, case included: "play" passes, "Play" and "pla" are refused
    // below.
    if (std::find(names.begin(), names.end(), word) != names.end()) return false;
    std::cerr << "vuruz: unknown command '" << word << "'"
              << engine::content::DidYouMean(word, names) << "; the commands are " << list(" and ")
              << " (vuruz --help tells more)\n";
    return true;
}

// --targets, alike on every command that tracks; `when` says when it counts.
void AddTargetsOption(CLI::App* cmd, std::string& targets, const std::string& when = "") {
    // The option is bound to `targets` by reference and filled during parsing. `when` goes in
    // front of the help text, so play's help reads "with --track: a target database ..." while
    // evaluate and track, which pass nothing, start at "a target database".
    cmd->add_option("--targets", targets,
                    when +
                        "a target database that vuruz compile-targets wrote for the scene, "
                        "read in place of the pictures (refused when it does not match)");
}

// `play` and its options.
CLI::App* AddPlay(CLI::App& app, vuruz::PlayOptions& o) {
    // The name given here is the one RefuseBadCommand lists and main puts in front of an output
    // error. The app owns the returned command; main keeps the pointer only to ask later whether
    // it was chosen.
    CLI::App* cmd =
        app.add_subcommand("play", "run a scene headless at 30 frames per second and record it");
    cmd->add_option("SCENE", o.scene, "scene file, content folder, or scene name (with --root)")
        ->required();
    cmd->add_option("--root", o.root, "the content root (default: found from SCENE)");
    cmd->add_option("--session", o.session,
                    "recorded AR session (JSON) that drives tracking and input");
    // The option pointers are kept because the rules below (excludes, needs) are set between
    // options, not between their names.
    auto* out =
        cmd->add_option("--out", o.out, "write the frames as an MP4 video (H.264, with AAC sound)");
    auto* frames =
        cmd->add_option("--frames", o.frames, "write the frames as PNG pictures into DIR");
    // Giving both --out and --frames is a parse error and ends with the usage exit code. Giving
    // neither passes the parser.
    out->excludes(frames);
    frames->excludes(out);
    cmd->add_flag("--mute", o.mute, "leave the sound out of the MP4 video");
    // capture_default_str copies the value the field has at this moment into the help, so defaults
    // belong in the options struct and must be set before this call.
    cmd->add_option("--size", o.size, "picture size WIDTHxHEIGHT")->capture_default_str();
    // The cast to int keeps decimals out of the help text. The limit follows MAX_SECONDS but the
    // words "24 hours" do not, so a new limit needs both changed.
    cmd->add_option("--seconds", o.seconds,
                    "seconds of content to run, more than 0 and at most " +
                        std::to_string(int(vuruz::MAX_SECONDS)) +
                        " (24 hours; default: the session's length, else 5)");
    cmd->add_option("--seed", o.seed, "seed of the World's random generator")
        ->capture_default_str();
    cmd->add_option("--log", o.log, "also write the log to FILE");
    cmd->add_option("--backdrop", o.backdrop,
                    "camera picture colour when the session names no camera file")
        ->capture_default_str();
    cmd->add_option("--quality", o.quality,
                    "the MP4's encoding: fast (x264 veryfast), balanced (medium) or best (slow, "
                    "the smallest file)")
        ->capture_default_str();
    AddTargetsOption(cmd, o.targets, "with --track: ");
    cmd->add_flag("--track", o.track,
                  "target statuses from the image tracker on the session's camera video, not "
                  "from the session's entries");
    // Bound to --out by needs: --readback with --frames, or with no output at all, is refused
    // while parsing.
    cmd->add_option("--readback", o.readback,
                    "how the MP4's frames leave the GL device: nv12 (a last pass makes the "
                    "encoder's planes) or rgba (the writer converts them); default nv12 on a GPU, "
                    "rgba on a software rasterizer")
        ->needs(out);
    cmd->add_flag("--pass-times", o.passTimes,
                  "wait for the GL device around each pass and print each pass's milliseconds "
                  "a frame (a slower run, for measuring)");
    return cmd;
}

// `live` and its options.
CLI::App* AddLive(CLI::App& app, vuruz::LiveOptions& o) {
    CLI::App* cmd = app.add_subcommand(
        "live",
        "run a scene in a window on a camera or a video in real time, with the image "
        "tracker; record it as a session");
    cmd->add_option("SCENE", o.scene, "scene file, content folder, or scene name (with --root)")
        ->required();
    cmd->add_option("--root", o.root, "the content root (default: found from SCENE)");
    // The first literal is wrapped in std::string because DEFAULT_CAMERA is a plain char pointer,
    // and two char pointers cannot be joined with +.
    auto* liveCamera = cmd->add_option(
        "--camera", o.camera,
        std::string("the V4L2 camera device (default: ") + vuruz::DEFAULT_CAMERA + ")");
    auto* liveVideo =
        cmd->add_option("--video", o.video, "a video file as the camera, played in real time");
    // One picture source at most. With neither option both strings stay empty, which is how the
    // run can tell that the default device is wanted.
    liveCamera->excludes(liveVideo);
    liveVideo->excludes(liveCamera);
    // --loop without --video, for example together with --camera, is a usage error.
    cmd->add_flag("--loop", o.loop, "play the --video from the start again at its end")
        ->needs(liveVideo);
    cmd->add_option("--record", o.record,
                    "record the run as a session file (SESSION.json) with its camera video "
                    "next to it (SESSION.mp4), for vuruz play --session");
    cmd->add_option("--size", o.size, "window and picture size WIDTHxHEIGHT")
        ->capture_default_str();
    // Kept as text, where an empty string means no time limit. The parser therefore takes any word
    // here, and whether it is a number is not checked at this point.
    cmd->add_option("--seconds", o.seconds,
                    "end the run after this many seconds (default: when the window closes, "
                    "or the video ends)");
    // Takes exactly two words into one vector: `--screenshot shot.png 2.5` gives {"shot.png",
    // "2.5"}, the time still as text. A path without a time is refused, and without the option the
    // vector stays empty.
    cmd->add_option("--screenshot", o.screenshot,
                    "write what the window shows at AT_SECONDS into the run as a PNG picture")
        ->expected(2)
        ->type_name("PNG AT_SECONDS");
    cmd->add_option("--log", o.log, "also write the log to FILE");
    // Belongs to this command alone and shows in `vuruz live --help`. The key's name comes from
    // STATUS_KEY, so the text follows when the key changes.
    cmd->footer(std::string("In the window: click to tap, keys are key presses, ") +
                vuruz::STATUS_KEY +
                " shows or hides the status (frame time, targets in view), closing the "
                "window ends the run. Losing the window's focus pauses the app.");
    return cmd;
}

// `check` and its options.
CLI::App* AddCheck(CLI::App& app, vuruz::CheckOptions& o) {
    CLI::App* cmd =
        app.add_subcommand("check", "load and check scene and template files, print every problem");
    // Required, so a bare `vuruz check` ends as a usage error and never reaches RunCheck.
    cmd->add_option("SCENE", o.files, "scene or template files, or content folders")->required();
    cmd->add_option("--root", o.root, "the content root (default: found from each file)");
    return cmd;
}

// `classes` and its options.
CLI::App* AddClasses(CLI::App& app, vuruz::ClassesOptions& o) {
    CLI::App* cmd = app.add_subcommand(
        "classes", "list the classes scene files can name, with their fields and handlers");
    // Not required: `vuruz classes` alone is valid and leaves the name as the options struct set
    // it.
    cmd->add_option("NAME", o.name, "one class only");
    cmd->add_flag("--markdown", o.markdown,
                  "write the reference as markdown (docs/classes.md is made so)");
    return cmd;
}

// `evaluate` and its options.
CLI::App* AddEvaluate(CLI::App& app, vuruz::EvaluateOptions& o) {
    CLI::App* cmd = app.add_subcommand(
        "evaluate",
        "score the image tracker on a session's camera video against its recorded poses");
    // Written with dashes but still required: leaving out --scene or --session is a parse error,
    // like a missing positional argument.
    cmd->add_option("--scene", o.scene, "scene file, content folder, or scene name")->required();
    cmd->add_option("--root", o.root, "the content root (default: found from SCENE)");
    cmd->add_option("--session", o.session, "the session that holds the truth")->required();
    cmd->add_option("--details", o.details,
                    "also write one CSV row per frame and target (statuses, corner error, the "
                    "camera's error)");
    cmd->add_option(
        "--plot", o.plot,
        "also draw a PNG plot: each target's corner error (px) over the frame time (s), a line at "
        "5 px, and shaded spans where a picture is in view but not tracked");
    AddTargetsOption(cmd, o.targets);
    return cmd;
}

// `track` and its options.
CLI::App* AddTrack(CLI::App& app, vuruz::TrackOptions& o) {
    CLI::App* cmd = app.add_subcommand(
        "track", "run the image tracker over a camera video and write its reports as a session");
    // The video takes the positional place here, so the scene is given by --scene, unlike in play,
    // live and compile-targets.
    cmd->add_option("VIDEO", o.video, "the camera video")->required();
    cmd->add_option("--scene", o.scene, "scene file, content folder, or scene name")->required();
    cmd->add_option("--root", o.root, "the content root (default: found from SCENE)");
    // Required, where play's --out may be left out: the session file is what this command is run
    // for.
    cmd->add_option("--out", o.out, "the session file to write (JSON)")->required();
    cmd->add_option("--intrinsics", o.intrinsics,
                    "the camera: FX,FY,CX,CY in pixels of the video, or a vertical field of "
                    "view in degrees (default: the scene's main camera's)");

    AddTargetsOption(cmd, o.targets);
    return cmd;
}

// `compile-targets` and its options.
CLI::App* AddCompileTargets(CLI::App& app, vuruz::CompileTargetsOptions& o) {
    // Writes the file that --targets of play, evaluate and track reads.
    CLI::App* cmd = app.add_subcommand(
        "compile-targets",
        "take the features of a scene's image targets once and write them as a target database");
    cmd->add_option("SCENE", o.scene, "scene file, content folder, or scene name")->required();
    cmd->add_option("--root", o.root, "the content root (default: found from SCENE)");
    cmd->add_option("--out", o.out, "the database file to write")->required();
    return cmd;
}

// `locate` and its arguments.
CLI::App* AddLocate(CLI::App& app, std::string& target, std::string& photo) {
    CLI::App* cmd = app.add_subcommand(
        "locate", "find a printed picture in a photo; print its corners and homography as JSON");
    // Positional arguments are filled in the order they are added: `vuruz locate poster.png
    // desk.jpg` looks for poster.png in desk.jpg. Swapping these two calls would swap the pictures
    // without any error.
    cmd->add_option("TARGET", target, "the printed picture (PNG or JPEG)")->required();
    cmd->add_option("PHOTO", photo, "the photo to look in (PNG or JPEG)")->required();
    return cmd;
}

// `rate` and its argument.
CLI::App* AddRate(CLI::App& app, std::string& image) {
    // Like locate, this binds a plain string in main, as there are no further options to group in
    // a struct.
    CLI::App* cmd =
        app.add_subcommand("rate", "score how well a picture would track, 0-100, with the reasons");
    cmd->add_option("IMAGE", image, "the picture (PNG or JPEG)")->required();
    return cmd;
}

}  // namespace

int main(int argc, char** argv) {
    // Done before anything else so that the registry is filled whichever command runs.
    modules::RegisterAllTypes(engine::TypeRegistry::Get());

    CLI::App app{"vuruz: plays authored AR scenes headless and checks content files"};
    app.footer(FOOTER);
    // Exactly one command a run. The handler for output errors relies on it when it takes the
    // front of the parsed commands.
    app.require_subcommand(1);
    // --version, like --help, leaves app.parse as a ParseError whose code is 0, so it ends in the
    // first catch below and runs no command.
    app.set_version_flag("--version", std::string("vuruz ") + VUZ_VERSION);
    // In the order `vuruz --help` lists them.
    vuruz::PlayOptions play;
    vuruz::LiveOptions live;
    vuruz::CheckOptions check;
    vuruz::ClassesOptions classes;
    std::string locateTarget, locatePhoto, rateImage;
    vuruz::EvaluateOptions evaluate;
    vuruz::TrackOptions track;
    vuruz::CompileTargetsOptions compile;
    // Each call binds options to the variables above by reference, so these have to stay alive and
    // in place until parsing is over and the command has run.
    const CLI::App* playCmd = AddPlay(app, play);
    const CLI::App* liveCmd = AddLive(app, live);
    // The pointer is not kept because check is what remains when no other command matches at the
    // end of the dispatch. A new command needs its own test there, or it would run RunCheck.
    AddCheck(app, check);
    const CLI::App* classesCmd = AddClasses(app, classes);
    const CLI::App* locateCmd = AddLocate(app, locateTarget, locatePhoto);
    const CLI::App* rateCmd = AddRate(app, rateImage);
    const CLI::App* evaluateCmd = AddEvaluate(app, evaluate);
    const CLI::App* trackCmd = AddTrack(app, track);
    const CLI::App* compileCmd = AddCompileTargets(app, compile);

    if (RefuseBadCommand(argc, argv, app)) return vuruz::EXIT_USAGE;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help, the version or the error and returns CLI11's own code, such as 106
        // for a missing required argument. Those codes are folded into the two that the footer
        // documents here: 0 stays success, everything else is a usage error.
        const int code = app.exit(e);
        return code == 0 ? vuruz::EXIT_OK : vuruz::EXIT_USAGE;
    }
    // The Run functions return their own exit codes, which pass through unchanged: locate returns
    // EXIT_USAGE itself for a picture that does not exist. Only failures that arrive as exceptions
    // are turned into codes below.
    try {
        // The star matters: a CLI::App converts to true when it was found on the command line.
        // Testing the pointer itself would be true every time and always run play.
        if (*playCmd) return vuruz::RunPlay(play);
        if (*liveCmd) return vuruz::RunLive(live);
        if (*classesCmd) return vuruz::RunClasses(classes);
        if (*locateCmd) return vuruz::RunLocate(locateTarget, locatePhoto);
        if (*rateCmd) return vuruz::RunRate(rateImage);
        if (*evaluateCmd) return vuruz::RunEvaluate(evaluate);
        if (*trackCmd) return vuruz::RunTrack(track);
        if (*compileCmd) return vuruz::RunCompileTargets(compile);
        return vuruz::RunCheck(check);
    } catch (const vuruz::OutputError& e) {
        // An output tried before the run that cannot be written.
        std::cerr << "vuruz " << app.get_subcommands().front()->get_name() << ": " << e.what()
                  << "\n";
        // The same code as the general handler at the end, but caught apart from it so that the
        // message names the command, as in "vuruz play: cannot write 'X'".
        return vuruz::EXIT_RUNTIME;
    } catch (const engine::ProblemError& e) {
        // The files a run reads (scenes, sessions, target pictures and
        // databases, videos) are refused here, each problem on its line.
        vuruz::PrintProblems(e.problems());
        // Has to come before the std::exception handler, which would report the same failure as a
        // runtime fault, exit 3, instead of a content error, exit 1.
        return vuruz::EXIT_CONTENT;
    } catch (const std::exception& e) {
        // Whatever else is thrown as a std::exception counts as a runtime or device failure.
        std::cerr << "vuruz: " << e.what() << "\n";
        return vuruz::EXIT_RUNTIME;
    }
}

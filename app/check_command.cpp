/*
 * Checks content files in two passes. The first turns the arguments into jobs, so one that Locate
 * rejects ends the run before any file is checked; the second gives each job a World of its own
 * and adds up the problems. Problems go to stdout and the closing count to stderr, so a pipe
 * receives the problems alone.
 */
#include "check_command.h"

#include <filesystem>
#include <iostream>

#include "content_location.h"
#include "exit_codes.h"
#include "platform/content/content_loader.h"
#include "platform/core/world.h"
#include "platform/render/recording/recording_device.h"

namespace vuruz {

namespace fs = std::filesystem;
using engine::content::ContentError;
using engine::content::ContentLoader;
using engine::content::Problem;

namespace {

// The files to check for one argument, with their content root.
struct Job {
    fs::path root;
    std::vector<std::string> files;  // root-relative
    bool index = false;              // check the root's scenes index too
};

}  // namespace

int RunCheck(const CheckOptions& options) {
    std::vector<Job> jobs;
    for (const std::string& arg : options.files) {
        std::error_code ec;
        // A folder without --root becomes an index job whose scene list stays empty until the
        // second pass reads the index.
        if (fs::is_directory(arg, ec) && options.root.empty()) {
            jobs.push_back({arg, {}, true});
            continue;
        }
        std::string error;
        auto where = Locate(arg, options.root, error);
        if (!where) {
            std::cerr << "vuruz check: " << error << "\n";
            return EXIT_USAGE;
        }
        jobs.push_back({where->root, {where->scene}, false});
    }
    size_t problems = 0, files = 0;
    auto print = [&](const std::vector<Problem>& list) {
        for (const Problem& p : list) std::cout << p.ToString() << "\n";
        problems += list.size();
    };
    for (Job& job : jobs) {
        // The order of these declarations matters: the loader and the loan go first at the end of
        // the job, then the world, then the device it was lent.
        engine::render::RecordingDevice device;
        engine::World world;
        const engine::Registration deviceLoan =
            world.context().lend<engine::render::Device>(device);
        ContentLoader loader(world, job.root);
        if (job.index) {
            // The index counts as a file too, so a folder whose index lists 3 scenes reports 4
            // files.
            ++files;
            try {
                for (const auto& [name, file] : loader.ReadIndex().scenes)
                    job.files.push_back(file);
            } catch (const ContentError& e) {
                print(e.problems());
                // Without a good index there is no list of scenes, so only the index's own
                // problems are reported.
                continue;
            }
        }
        for (const std::string& f : job.files) {
            ++files;
            print(loader.Check(f));
        }
    }
    if (problems > 0) {
        std::cerr << "vuruz check: " << problems << (problems == 1 ? " problem" : " problems")
                  << " in " << files << (files == 1 ? " file" : " files") << " checked\n";
        return EXIT_CONTENT;
    }
    std::cerr << "vuruz check: " << files << (files == 1 ? " file" : " files")
              << " checked, no problems\n";
    return EXIT_OK;
}

}  // namespace vuruz

#include "check_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "content_location.h"
#include "exit_codes.h"
#include "offline_world.h"
#include "platform/content/content_loader.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/recording/recording_device.h"
#include "scene_targets.h"
#include "shader_compile.h"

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
    bool index = false;              // the root's scenes index, and every scene it lists
    std::vector<Problem> found;      // problems found while locating the argument
};

// The jobs of the arguments, or the exit code of why not (printed).
std::optional<std::vector<Job>> JobsOf(const CheckOptions& options, int& code) {
    std::vector<Job> jobs;
    for (const std::string& arg : options.files) {
        std::error_code ec;
        // A folder without an index is refused as `play` refuses it, by Locate.
        if (fs::is_directory(arg, ec) && options.root.empty() &&
            fs::is_regular_file(fs::path(arg) / ContentLoader::INDEX_FILE, ec)) {
            jobs.push_back({arg, {}, true, {}});
            continue;
        }
        std::string error;
        std::optional<ContentLocation> where;
        try {
            where = Locate(arg, options.root, error);
        } catch (const ContentError& e) {
            // A scene named by --root whose index has problems.
            jobs.push_back({options.root, {}, false, e.problems()});
            continue;
        }
        if (!where) {
            std::cerr << "vuruz check: " << error << "\n";
            return code = EXIT_USAGE, std::nullopt;
        }
        if (where->scene == ContentLoader::INDEX_FILE)
            jobs.push_back({where->root, {}, true, {}});
        else
            jobs.push_back({where->root, {where->scene}, false, {}});
    }
    return jobs;
}

// Shaders are compiled on the GL device when there is one; the recording
// device only takes them (their pass format is checked as they load).
std::unique_ptr<engine::render::Device> CheckingDevice() {
    std::string noGl;
    std::unique_ptr<engine::render::Device> device = engine::render::GlDevice::TryCreate(&noGl);
    if (device) return device;
    std::cerr << "vuruz check: shaders are not compiled, only read: no GL device: " << noGl << "\n";
    return std::make_unique<engine::render::RecordingDevice>();
}

// The problems found, printed as they come, and the files they were found in.
struct Tally {
    size_t problems = 0, files = 0;
    void Print(const std::vector<Problem>& list) {
        for (const Problem& p : list) std::cout << p.ToString() << "\n";
        problems += list.size();
    }
};

// Checks the files of one job in the World, shaders compiled on `device`.
void Check(Job& job, OfflineWorld& offline, engine::render::Device& device, Tally& tally) {
    if (!job.found.empty()) {
        ++tally.files;
        tally.Print(job.found);
        return;
    }
    // The image targets as a tracked run checks them: `check` refuses what
    // `play --track` and `live` would.
    const SceneTargetCheck targets(offline.world, job.root);
    ContentLoader loader(offline.world, job.root);
    const ContentLoader::Inspection compile = [&](std::vector<Problem>& list) {
        CompileContentShaders(loader.assets(), device, list);
    };
    if (!job.index) {
        for (const std::string& f : job.files) {
            ++tally.files;
            tally.Print(loader.Check(f, compile));
        }
        return;
    }
    ++tally.files;
    std::vector<Problem> found;
    for (const auto& [name, file] : loader.ReadIndex(found).scenes)
        if (std::find(job.files.begin(), job.files.end(), file) == job.files.end())
            job.files.push_back(file);
    tally.Print(engine::content::SortProblems(std::move(found)));
    for (const std::string& f : job.files) {
        ++tally.files;
        tally.Print(loader.CheckScene(f, compile));
    }
}

}  // namespace

int RunCheck(const CheckOptions& options) {
    int code = EXIT_OK;
    std::optional<std::vector<Job>> jobs = JobsOf(options, code);
    if (!jobs) return code;
    const std::unique_ptr<engine::render::Device> device = CheckingDevice();
    // One World for every job: the GL device keeps compiled programs by shader
    // object, and objects of another World could reuse their ids.
    OfflineWorld offline(*device);
    Tally tally;
    for (Job& job : *jobs) Check(job, offline, *device, tally);
    const size_t problems = tally.problems, files = tally.files;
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

/*
 * Gives clip-writing tools a common command line, a run that turns exceptions into an exit code,
 * and a writer pairing a video with its session. The tool's callback asks a filter about each clip
 * name and feeds frames to a TruthClip. The session stays in memory until Close, so a clip that is
 * not closed has no session file.
 */
#include "common/truth_clip.h"

#include <iostream>
#include <stdexcept>

#include "common/render_parts.h"
#include "common/session_entries.h"
#include "platform/ar/replay/session_writer.h"

namespace slopetools {

namespace fs = std::filesystem;

// The options are bound by reference, so `options` must live until the command line is parsed.
void AddTruthClipOptions(CLI::App& app, TruthClipOptions& options, const std::string& kind,
                         const std::string& seedMeaning) {
    options.kind = kind;
    app.add_option("--content", options.content, "the slope example's content root")->required();
    app.add_option("--out", options.out, "folder to write the clips and sessions into")->required();
    app.add_option("--" + kind, options.only, "write only this " + kind);
    app.add_option("--width", options.width, "frame width in pixels")->check(CLI::Range(64, 4096));
    app.add_option("--height", options.height, "frame height in pixels")
        ->check(CLI::Range(64, 4096));
    app.add_option("--seed", options.seed, seedMeaning);
}

int RunTruthClipTool(
    const std::string& tool, const TruthClipOptions& options,
    const std::function<void(const std::function<bool(const std::string&)>& wanted)>& write) {
    try {
        fs::create_directories(options.out);
        bool any = false;
        // The filter also notes whether a name matched, so the callback must ask it about each
        // clip; otherwise the run ends in the error below.
        write([&](const std::string& name) {
            const bool wanted = options.only.empty() || name == options.only;
            any = any || wanted;
            return wanted;
        });
        if (!any) throw std::runtime_error("no " + options.kind + " named '" + options.only + "'");
    } catch (const std::exception& e) {
        std::cerr << tool << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

TruthClip::TruthClip(const fs::path& out, const std::string& name, cv::Size size, int frames,
                     float fieldOfView) {
    engine::Mp4Options options;
    options.width = size.width;
    options.height = size.height;
    options.sound = false;
    const fs::path video = out / (name + ".mp4");
    _writer = engine::Mp4Writer::Create(video.string(), options);
    _session.camera = video.filename().string();
    _session.screen = glm::ivec2(size.width, size.height);
    // The first frame is at 0, so 91 frames last 3.0 s. Frame does not count, so the caller must
    // deliver `frames` of them.
    _session.duration = (frames - 1) / 30.0;
    _session.intrinsics = engine::ar::CameraIntrinsics{};
    _session.intrinsics->verticalFov = fieldOfView;
    _session.entries.push_back(EntryAt(0, engine::ar::SessionEntryKind::ArStarted));
    _file = out / (name + ".json");
}

void TruthClip::Frame(const cv::Mat& bgr) {
    _writer->WriteFrame(ToImage(bgr));
}

fs::path TruthClip::Close() {
    // The video is closed first: if that throws, no session is written.
    _writer->Close();
    std::string error;
    if (!engine::ar::WriteSession(_session, _file.string(), error)) throw std::runtime_error(error);
    return _file;
}

}  // namespace slopetools

#pragma once
// What the tools that draw camera clips with the session of their truth (the
// walks away from a picture, the tracker's hard cases) share: their command
// line's common options, their run (the out folder, the clips picked by name,
// errors as "tool: reason"), and a clip's MP4 with its session.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "platform/ar/replay/session.h"
#include "platform/media/mp4_writer.h"

namespace slopetools {

struct TruthClipOptions {
    std::string content, out, only;
    int width = 640, height = 480;
    uint64_t seed = 1;
    std::string kind;  // what a clip is called on the command line: "walk", "case"
    // The frame's size, both even (the encoder's planes).
    cv::Size size() const { return {width & ~1, height & ~1}; }
};

// --content, --out, --KIND (one clip by name), --width, --height, --seed.
void AddTruthClipOptions(CLI::App& app, TruthClipOptions& options, const std::string& kind,
                         const std::string& seedMeaning);
// Makes the out folder and runs `write`, which writes each clip `wanted`
// says yes to; 0, or 1 with the error on stderr (a name that picks no clip
// is one).
int RunTruthClipTool(
    const std::string& tool, const TruthClipOptions& options,
    const std::function<void(const std::function<bool(const std::string&)>& wanted)>& write);

// A clip of `frames` frames at 30 a second: OUT/NAME.mp4 and the session
// OUT/NAME.json naming it, seen with a vertical field of view of
// `fieldOfView` degrees; AR starts at 0.
class TruthClip {
  public:
    TruthClip(const std::filesystem::path& out, const std::string& name, cv::Size size, int frames,
              float fieldOfView);
    void Frame(const cv::Mat& bgr);
    engine::ar::Session& session() { return _session; }
    // Closes the video and writes the session; its file.
    std::filesystem::path Close();

  private:
    std::unique_ptr<engine::Mp4Writer> _writer;
    engine::ar::Session _session;
    std::filesystem::path _file;
};

}  // namespace slopetools

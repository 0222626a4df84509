#pragma once
// Where the rendered frames go: an MP4 file (OpenCV's writer, H.264 or mp4v) or a
// folder of numbered PNG pictures.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/image.h"

namespace vuruz {

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // False with `error` set when the frame cannot be written.
    virtual bool Write(const engine::Image& frame, std::string& error) = 0;
    virtual bool Close(std::string& error) = 0;
    // Makes the sink; nullptr with `error` set when the file or folder cannot be made.
    static std::unique_ptr<FrameSink> Mp4(const std::filesystem::path& file, int width, int height,
                                          double fps, std::string& error);
    static std::unique_ptr<FrameSink> Pngs(const std::filesystem::path& folder, std::string& error);
};

}  // namespace vuruz

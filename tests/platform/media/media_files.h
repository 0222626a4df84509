#pragma once
// Media files for the media tests, written at test time into one temporary
// folder per test program (removed at its exit): numbered clips
// (platform/media/numbered_clip.h) and files of given bytes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/media/numbered_clip.h"

namespace vztest {

class MediaFiles {
  public:
    static const std::filesystem::path& Dir() { return Instance()._dir; }
    // The clip of `options`, written on first use.
    static std::string Clip(const std::string& name, const engine::NumberedClipOptions& options) {
        const std::filesystem::path file = Dir() / name;
        if (!std::filesystem::exists(file)) engine::WriteNumberedClip(file.string(), options);
        return file.string();
    }
    static std::string Bytes(const std::string& name, const std::string& bytes) {
        const std::filesystem::path file = Dir() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // 150 frames at 30 fps, a key frame every 30 (0, 30, ..., 120).
    static std::string Gop30() {
        engine::NumberedClipOptions o;
        o.frameCount = 150;
        o.keyFrameInterval = 30;
        return Clip("gop30.mp4", o);
    }

  private:
    MediaFiles()
        : _dir(std::filesystem::temp_directory_path() /
               ("vuruz-media-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_dir);
    }
    ~MediaFiles() {
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    static MediaFiles& Instance() {
        static MediaFiles files;
        return files;
    }
    std::filesystem::path _dir;
};

}  // namespace vztest

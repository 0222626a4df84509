#pragma once
// What a media file holds, by its header: its streams with their kind, codec
// and length. For the player's log and for tests of written files. The FFmpeg
// back end (ffmpeg/) reads it.
#include <string>
#include <vector>

namespace engine {

struct MediaStream {
    std::string kind;   // "video", "audio", "subtitle", "data", ...
    std::string codec;  // "h264", "aac", ...
    double seconds = 0;
};

struct MediaFileInfo {
    double seconds = 0;  // the file's length
    std::vector<MediaStream> streams;
};

// Throws MediaError naming the file and the reason.
MediaFileInfo ProbeMediaFile(const std::string& path);

}  // namespace engine

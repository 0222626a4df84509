#pragma once
// VideoClip: a video asset: its file and what its header says (size, frame
// rate, frame count). Players open their own decoder on the file; loading the
// clip checks that it plays (its first frame decodes).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/media/video_decoder.h"

namespace engine {

class VideoClip : public Object {
  public:
    const char* ClassName() const override { return "VideoClip"; }

    std::string path;  // the file
    int width = 0, height = 0;
    double frameRate = 0;
    int64_t frameCount = 0;
    double length = 0;  // seconds
    std::string codec;

    // Makes the clip in the World of this thread, named `name`; throws
    // MediaError naming the file and the reason when it cannot be played.
    static VideoClip* FromFile(const std::string& path, std::string name);
    // A decoder at the clip's first frame. Throws MediaError (the file may
    // have changed since the clip was loaded).
    std::unique_ptr<VideoDecoder> OpenDecoder() const;
};

}  // namespace engine

// Camera videos and video clips, read as the player reads them: the input is
// written as a file of the fuzz root, opened by the video decoder (FFmpeg
// behind it, held to the picture limits) and read for a few frames as RGBA
// and as planes, with a seek back to the start between.
#include "fuzz_root.h"
#include "platform/media/media_error.h"
#include "platform/media/video_decoder.h"

namespace {
// Enough frames to pass the probe and the first key frames, few enough that
// an input is quick.
constexpr int FRAMES = 12;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzing::WriteInput("fuzz.mp4", data, size);
    try {
        const std::unique_ptr<engine::VideoDecoder> video = engine::VideoDecoder::Open(path);
        engine::Image picture;
        engine::PlanarImage planes;
        int64_t number = 0;
        for (int i = 0; i < FRAMES && video->Next(&picture, number); ++i) {
        }
        video->Seek(0);
        for (int i = 0; i < FRAMES && video->NextPlanes(&planes, number); ++i) {
        }
    } catch (const engine::MediaError&) {
        // A refused video is a good outcome.
    }
    return 0;
}

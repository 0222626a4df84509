#pragma once
// Reading a video file frame by frame, in display order, as RGBA pictures or
// as the luma and chroma planes the codec decodes (no colour conversion).
// Frames are numbered from 0 by their time stamps at the clip's own frame
// rate, so a number names the same picture however it was reached (played
// through or sought). The FFmpeg back end (ffmpeg/) does the work; users see
// only this interface.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/image.h"
#include "platform/render/planar_image.h"

namespace engine {

struct VideoInfo {
    int width = 0, height = 0;
    double frameRate = 0;    // frames per second
    int64_t frameCount = 0;  // as the file declares it
    double length = 0;       // seconds: frameCount / frameRate
    std::string codec;       // "h264", ...
};

// Why frames of this size are refused ("frames of W × H pixels: a video frame
// is at most 8192 pixels a side and 16777216 pixels in all", the picture
// limits of platform/core/content_limits.h), or "". Every reader of video
// (the decoder, the live camera) holds frames to it before decoding one.
std::string FrameSizeFault(int width, int height);

class VideoDecoder {
  public:
    virtual ~VideoDecoder() = default;
    // Opens the file and decodes its first frame, so that a file that cannot be
    // played is refused here: throws MediaError naming the file and the reason
    // (no such file, empty, not a video, no video stream, unsupported codec,
    // frames past FrameSizeFault's limits, no frame that decodes).
    static std::unique_ptr<VideoDecoder> Open(const std::string& path);

    virtual const VideoInfo& info() const = 0;
    // The next frame and its number; false after the last one. With `picture`
    // null the frame is decoded but not converted (skipping ahead). Throws
    // MediaError when the data breaks (a frame past the size limits too).
    virtual bool Next(Image* picture, int64_t& number) = 0;
    // As Next, with the frame in planes: 4:2:0 frames as they are decoded
    // (I420, or NV12), others resampled to I420; with the colour matrix and
    // range the stream reports (BT.601 when it reports none, as for RGBA).
    virtual bool NextPlanes(PlanarImage* picture, int64_t& number) = 0;
    // The next call of Next gives frame `number` (the last frame when the clip
    // is shorter): seeks to the key frame at or before it and decodes forward,
    // dropping the frames before it. Throws MediaError when the data breaks.
    virtual void Seek(int64_t number) = 0;
    // Frames decoded since the decoder was opened, those dropped included.
    virtual int64_t framesDecoded() const = 0;
};

}  // namespace engine

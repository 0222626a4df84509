#pragma once
// Decodes one clip on a thread of its own, a few frames ahead of its player.
// The player takes frames by number; the worker goes on from where it is when
// the frame lies just ahead, and seeks (to the key frame at or before it, then
// decoding forward) when it lies behind or far ahead. Frames come as RGBA
// pictures (VideoDecodeWorker) or as planes (PlanarDecodeWorker).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/video_decoder.h"

namespace engine {

template <class Picture>
class VideoDecodeWorkerOf {
  public:
    // Frames decoded ahead of the one last taken.
    static constexpr size_t DEPTH = 4;

    VideoDecodeWorkerOf(std::unique_ptr<VideoDecoder> decoder, double frameRate);
    ~VideoDecodeWorkerOf();
    VideoDecodeWorkerOf(const VideoDecodeWorkerOf&) = delete;
    VideoDecodeWorkerOf& operator=(const VideoDecodeWorkerOf&) = delete;

    struct Taken {
        bool got = false;     // a picture was swapped into the caller's
        int64_t number = -1;  // its frame number
        bool ended = false;   // the clip has no frame at or after the one asked for
        std::string error;    // why the clip broke, when it did
    };
    // Waits for the first frame numbered `number` or higher and swaps its
    // picture into `picture` (whose old memory the worker reuses). When the
    // clip ends before it: its last frame, with `ended` set.
    Taken Take(int64_t number, Picture& picture);

  private:
    struct Frame {
        int64_t number = -1;
        Picture picture;
    };
    void Run();
    void RestartLocked(int64_t number);
    void SpareLocked(Picture&& picture);

    std::unique_ptr<VideoDecoder> _decoder;  // used by the worker's thread only
    const int64_t _far;                      // further ahead than this: seek
    std::mutex _mutex;
    std::condition_variable _wake;   // for the worker
    std::condition_variable _ready;  // for the player
    std::deque<Frame> _queue;
    std::vector<Picture> _spare;
    Frame _last;  // the last frame dropped on the way to the one asked for
    bool _haveLast = false;
    uint64_t _generation = 0;  // changes with every seek; older results are dropped
    bool _seekPending = false;
    int64_t _seekTarget = 0;
    int64_t _next = 0;  // the number the worker decodes next
    bool _ended = false;
    std::string _error;
    bool _stop = false;
    std::thread _thread;
};

using VideoDecodeWorker = VideoDecodeWorkerOf<Image>;
using PlanarDecodeWorker = VideoDecodeWorkerOf<PlanarImage>;

}  // namespace engine

#pragma once
// An Mp4Writer that hands its work to another writer on a thread of its own,
// so that converting and encoding a picture overlaps with rendering the next.
// A picture is copied once, as its rows lie (a bottom-up read-back stays
// bottom-up: the converter flips it for free), into a buffer kept for reuse;
// NV12 planes are copied once, packed.
// A few pictures wait at most (the caller waits when they are all taken:
// nothing is dropped); an error of the encoder comes back from the next call.
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/mp4_writer.h"

namespace engine {

class PipelinedMp4Writer : public Mp4Writer {
  public:
    // Bytes after the last row of every copy: FFmpeg's vector code may read a
    // little past the end of a row.
    static constexpr size_t PADDING = 64;

    explicit PipelinedMp4Writer(std::unique_ptr<Mp4Writer> inner, size_t depth = 3);
    ~PipelinedMp4Writer() override;
    PipelinedMp4Writer(const PipelinedMp4Writer&) = delete;
    PipelinedMp4Writer& operator=(const PipelinedMp4Writer&) = delete;

    void WriteFrame(const ImageView& picture) override;
    void WritePlanes(const Nv12View& picture) override;
    void WriteSound(std::span<const float> stereo) override;
    void Close() override;
    int64_t framesWritten() const override { return _frames; }
    double encodeSeconds() const override { return _inner->encodeSeconds(); }

  private:
    // A copy of a picture's rows, in the order they came, or of its planes.
    struct Copy {
        std::vector<uint8_t> bytes;
        ImageView rows;
        Nv12View planes;
        void Fill(const ImageView& picture);
        void Fill(const Nv12View& picture);
    };
    enum class Kind { Picture, Planes, Sound };
    struct Item {
        Kind kind = Kind::Sound;
        Copy picture;
        std::vector<float> sound;
    };
    // A queued picture whose memory is reused when there is some.
    Item PictureItem(Kind kind);
    void Push(Item item);
    void Run();
    void RethrowLocked();
    // Ends the thread once everything queued is written.
    void Finish();

    std::unique_ptr<Mp4Writer> _inner;
    size_t _depth;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Item> _queue;
    std::vector<Copy> _spare;  // pictures written, their memory kept for the next ones
    std::exception_ptr _error;
    bool _ending = false;
    bool _closed = false;
    int64_t _frames = 0;
    std::thread _thread;
};

}  // namespace engine

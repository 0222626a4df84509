/*
 * Decodes a video ahead of its reader on a background thread and hands out frames by number. Take
 * drops queued frames before the wanted one and returns the first at or after it, restarting with
 * a seek when the number lies behind or too far ahead. Run fills the queue up to DEPTH and decodes
 * with the lock released; a restart raises _generation, so a frame decoded for an older position
 * is recognised and discarded. _wake tells the thread to look again, and _ready tells Take that
 * something has come.
 */
#include "platform/media/video_decode_worker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"

namespace engine {

namespace {

// The overloads choose the decoder call by picture type, so the worker's template is written once
// for both.
bool DecodeInto(VideoDecoder& decoder, Image* picture, int64_t& number) {
    return decoder.Next(picture, number);
}
bool DecodeInto(VideoDecoder& decoder, PlanarImage* picture, int64_t& number) {
    return decoder.NextPlanes(picture, number);
}
bool HoldsMemory(const Image& picture) {
    return !picture.rgba.empty();
}
bool HoldsMemory(const PlanarImage& picture) {
    return !picture.luma.data.empty();
}

}  // namespace

template <class Picture>
VideoDecodeWorkerOf<Picture>::VideoDecodeWorkerOf(std::unique_ptr<VideoDecoder> decoder,
                                                  double frameRate)
    // Decoding up to two seconds on is cheaper than a seek into a long GOP.
    : _decoder(std::move(decoder)),
      _far(std::max<int64_t>(2 * int64_t(DEPTH), int64_t(std::ceil(2 * frameRate)))) {
    _thread = std::thread([this] { Run(); });
}

template <class Picture>
VideoDecodeWorkerOf<Picture>::~VideoDecodeWorkerOf() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    // Waits for a seek or decode under way, since the thread sees _stop only between them.
    _thread.join();
}

template <class Picture>
void VideoDecodeWorkerOf<Picture>::SpareLocked(Picture&& picture) {
    // Pictures whose memory was moved away would fill the list without saving an allocation.
    if (_spare.size() < DEPTH + 2 && HoldsMemory(picture)) _spare.push_back(std::move(picture));
}

template <class Picture>
void VideoDecodeWorkerOf<Picture>::RestartLocked(int64_t number) {
    for (Frame& f : _queue) SpareLocked(std::move(f.picture));
    _queue.clear();
    _haveLast = false;
    // Called with the lock held; a decode running meanwhile finds the number changed and drops its
    // result.
    ++_generation;
    _seekPending = true;
    _seekTarget = number;
    _next = number;
    _ended = false;
    _error.clear();
    _wake.notify_all();
}

template <class Picture>
typename VideoDecodeWorkerOf<Picture>::Taken VideoDecodeWorkerOf<Picture>::Take(int64_t number,
                                                                                Picture& picture) {
    std::unique_lock lock(_mutex);
    // The lowest frame still to be had without a seek: the queue's front, or else the one the
    // thread decodes next.
    const int64_t next = _queue.empty() ? _next : _queue.front().number;
    // Past the end another seek would only reach the end again, so Take answers at once.
    const bool over = _ended && _queue.empty() && number >= next;
    // With the next frame 100 and _far 60, asking for 160 decodes onwards, while 99 or 161 seeks.
    if (!over && (number < next || number > next + _far)) RestartLocked(number);
    Taken taken;
    while (true) {
        bool dropped = false;
        while (!_queue.empty() && _queue.front().number < number) {
            SpareLocked(std::move(_last.picture));
            // The newest dropped frame is kept in case the video ends early: asking for 100 when
            // the last frame is 95 returns 95 with ended set.
            _last = std::move(_queue.front());
            _haveLast = true;
            _queue.pop_front();
            dropped = true;
        }
        if (dropped) _wake.notify_all();
        if (!_queue.empty()) {
            Frame& f = _queue.front();
            // The caller's old buffer comes back in the swap and goes to the spares.
            std::swap(picture, f.picture);
            taken.got = true;
            taken.number = f.number;
            SpareLocked(std::move(f.picture));
            _queue.pop_front();
            _haveLast = false;
            _wake.notify_all();
            return taken;
        }
        if (_ended) {
            if (_haveLast) {
                std::swap(picture, _last.picture);
                taken.got = true;
                taken.number = _last.number;
                _haveLast = false;
            }
            taken.ended = true;
            taken.error = _error;
            return taken;
        }
        _ready.wait(lock);
    }
}

template <class Picture>
void VideoDecodeWorkerOf<Picture>::Run() {
    std::unique_lock lock(_mutex);
    while (!_stop) {
        if (_seekPending) {
            // Lowered before unlocking, so a restart during the seek raises it again and the loop
            // seeks once more.
            _seekPending = false;
            const int64_t target = _seekTarget;
            const uint64_t generation = _generation;
            lock.unlock();
            std::string error;
            try {
                _decoder->Seek(target);
            } catch (const EngineError& e) {
                error = e.what();
            }
            lock.lock();
            // The failure of a seek that has since been replaced is ignored.
            if (generation == _generation && !error.empty()) {
                _error = error;
                _ended = true;
                _ready.notify_all();
            }
            continue;
        }
        if (_ended || _queue.size() >= DEPTH) {
            _wake.wait(lock);
            continue;
        }
        const uint64_t generation = _generation;
        Picture picture;
        if (!_spare.empty()) {
            picture = std::move(_spare.back());
            _spare.pop_back();
        }
        lock.unlock();
        int64_t number = -1;
        bool got = false;
        std::string error;
        try {
            got = DecodeInto(*_decoder, &picture, number);
        } catch (const EngineError& e) {
            error = e.what();
        }
        lock.lock();
        if (generation != _generation) {
            SpareLocked(std::move(picture));
            continue;
        }
        if (!error.empty()) {
            _error = error;
            // Frames already queued are still handed out; Take reports the error after them.
            _ended = true;
        } else if (!got) {
            _ended = true;
        } else {
            _queue.push_back({number, std::move(picture)});
            _next = number + 1;
        }
        _ready.notify_all();
    }
}

// The member bodies are in this source file, so each picture type in use has to be instantiated
// here.
template class VideoDecodeWorkerOf<Image>;
template class VideoDecodeWorkerOf<PlanarImage>;

}  // namespace engine

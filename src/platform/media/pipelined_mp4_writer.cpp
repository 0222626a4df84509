/*
 * Queues pictures and sound in the order of the calls, and one thread passes them to the inner
 * writer. The callers and that thread share the queue, the spare pictures and the error under one
 * mutex, with a single condition variable for changes in both directions. Close drains the queue
 * and joins the thread before it closes the inner writer, so the two never use it at once.
 */
#include "platform/media/pipelined_mp4_writer.h"

#include <algorithm>

namespace engine {

// A depth of 0 becomes 1; otherwise Push would wait forever for a queue shorter than 0.
PipelinedMp4Writer::PipelinedMp4Writer(std::unique_ptr<Mp4Writer> inner, size_t depth)
    : _inner(std::move(inner)), _depth(std::max<size_t>(1, depth)) {
    _thread = std::thread([this] { Run(); });
}

PipelinedMp4Writer::~PipelinedMp4Writer() {
    Finish();
}

void PipelinedMp4Writer::RethrowLocked() {
    if (_error) std::rethrow_exception(_error);
}

void PipelinedMp4Writer::Push(Item item) {
    std::unique_lock lock(_mutex);
    // An error must end the wait too: the thread returns after one, and nothing would free a
    // place.
    _changed.wait(lock, [&] { return _error || _queue.size() < _depth; });
    RethrowLocked();
    _queue.push_back(std::move(item));
    _changed.notify_all();
}

void PipelinedMp4Writer::WriteFrame(const Image& picture) {
    Item item;
    item.isPicture = true;
    {
        std::lock_guard lock(_mutex);
        RethrowLocked();
        if (!_spare.empty()) {
            item.picture = std::move(_spare.back());
            _spare.pop_back();
        }
    }
    item.picture.width = picture.width;
    item.picture.height = picture.height;
    item.picture.rgba.assign(picture.rgba.begin(), picture.rgba.end());
    Push(std::move(item));
    ++_frames;
}

void PipelinedMp4Writer::WriteSound(std::span<const float> stereo) {
    if (stereo.empty()) return;
    Item item;
    item.sound.assign(stereo.begin(), stereo.end());
    Push(std::move(item));
}

void PipelinedMp4Writer::Run() {
    while (true) {
        Item item;
        {
            std::unique_lock lock(_mutex);
            _changed.wait(lock, [&] { return _ending || !_queue.empty(); });
            // _ending alone does not stop the loop: with three items queued, all three are written
            // first.
            if (_queue.empty()) break;
            item = std::move(_queue.front());
            _queue.pop_front();
        }
        try {
            if (item.isPicture)
                _inner->WriteFrame(item.picture);
            else
                _inner->WriteSound(item.sound);
        } catch (...) {
            std::lock_guard lock(_mutex);
            _error = std::current_exception();
            _queue.clear();
            _changed.notify_all();
            return;
        }
        std::lock_guard lock(_mutex);
        if (item.isPicture && _spare.size() < _depth) _spare.push_back(std::move(item.picture));
        _changed.notify_all();
    }
}

void PipelinedMp4Writer::Finish() {
    {
        std::lock_guard lock(_mutex);
        _ending = true;
        _changed.notify_all();
    }
    if (_thread.joinable()) _thread.join();
}

void PipelinedMp4Writer::Close() {
    if (_closed) return;
    _closed = true;
    Finish();
    // The thread is joined by now, so _error can be read without the mutex.
    RethrowLocked();
    _inner->Close();
}

}  // namespace engine

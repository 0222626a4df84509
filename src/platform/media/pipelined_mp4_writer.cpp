/*
 * Passes pictures and sound to an inner writer through a bounded queue emptied by one background
 * thread. The write calls copy their input into an Item and push it, waiting while the queue is
 * full; Run takes items in order and calls the inner writer with the lock released. The mutex
 * guards the queue, the spare buffers, the error and the ending flag, and one condition variable
 * wakes both sides. Close comes after the last write: it lets the thread finish the queue before
 * it closes the inner writer.
 */
#include "platform/media/pipelined_mp4_writer.h"

#include <algorithm>
#include <cstring>

namespace engine {

PipelinedMp4Writer::PipelinedMp4Writer(std::unique_ptr<Mp4Writer> inner, size_t depth)
    : _inner(std::move(inner)), _depth(std::max<size_t>(1, depth)) {
    // Started in the body, once the mutex, queue and flags that Run uses have been constructed.
    _thread = std::thread([this] { Run(); });
}

PipelinedMp4Writer::~PipelinedMp4Writer() {
    Finish();
}

// The error stays set, so later writes throw it again.
void PipelinedMp4Writer::RethrowLocked() {
    if (_error) std::rethrow_exception(_error);
}

void PipelinedMp4Writer::Push(Item item) {
    std::unique_lock lock(_mutex);
    // An error ends the wait too: the thread is gone by then and would never make room.
    _changed.wait(lock, [&] { return _error || _queue.size() < _depth; });
    RethrowLocked();
    // Moving an item hands over its vector's memory, so the views in Copy stay valid. A copied
    // item's views would point into the buffer of the first.
    _queue.push_back(std::move(item));
    _changed.notify_all();
}

void PipelinedMp4Writer::Copy::Fill(const ImageView& picture) {
    const size_t row = size_t(picture.width) * 4;
    const size_t size = row * size_t(picture.height);
    if (bytes.size() != size + PADDING) bytes.assign(size + PADDING, 0);
    if (picture.empty()) {
        rows = ImageView(picture.width, picture.height, bytes.data(), ptrdiff_t(row));
        return;
    }
    if (picture.stride == ptrdiff_t(row) || picture.stride == -ptrdiff_t(row)) {
        // Rows next to each other: one block, kept in its order.
        const bool upward = picture.stride < 0;
        // With a negative stride the bottom row lies lowest in memory. For 3 rows of 16 bytes the
        // copy starts there, and the new view's top row is at byte 32 with stride -16.
        const uint8_t* first = upward ? picture.row(picture.height - 1) : picture.top;
        std::memcpy(bytes.data(), first, size);
        rows = ImageView(picture.width, picture.height, bytes.data() + (upward ? size - row : 0),
                         picture.stride);
        return;
    }
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(bytes.data() + row * size_t(y), picture.row(y), row);
    rows = ImageView(picture.width, picture.height, bytes.data(), ptrdiff_t(row));
}

void PipelinedMp4Writer::Copy::Fill(const Nv12View& picture) {
    const size_t lumaRow = size_t(picture.width);
    // NV12 keeps two chroma bytes side by side for each sample, hence the factor 2.
    const size_t chromaRow = size_t(PlanarImage::ChromaSize(picture.width)) * 2;
    const int chromaRows = PlanarImage::ChromaSize(picture.height);
    const size_t lumaSize = lumaRow * size_t(picture.height);
    const size_t size = lumaSize + chromaRow * size_t(chromaRows);
    if (bytes.size() != size + PADDING) bytes.assign(size + PADDING, 0);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(bytes.data() + lumaRow * size_t(y),
                    picture.luma + ptrdiff_t(y) * picture.lumaStride, lumaRow);
    for (int y = 0; y < chromaRows; ++y)
        std::memcpy(bytes.data() + lumaSize + chromaRow * size_t(y),
                    picture.chroma + ptrdiff_t(y) * picture.chromaStride, chromaRow);
    // Takes over the view's other fields before its pointers and strides are turned to the packed
    // copy.
    planes = picture;
    planes.luma = bytes.data(), planes.lumaStride = ptrdiff_t(lumaRow);
    planes.chroma = bytes.data() + lumaSize, planes.chromaStride = ptrdiff_t(chromaRow);
}

PipelinedMp4Writer::Item PipelinedMp4Writer::PictureItem(Kind kind) {
    Item item;
    item.kind = kind;
    std::lock_guard lock(_mutex);
    // Fails before the costly copy when the encoder has already failed.
    RethrowLocked();
    if (!_spare.empty()) {
        item.picture = std::move(_spare.back());
        _spare.pop_back();
    }
    return item;
}

void PipelinedMp4Writer::WriteFrame(const ImageView& picture) {
    Item item = PictureItem(Kind::Picture);
    item.picture.Fill(picture);
    Push(std::move(item));
    // Counts pictures accepted into the queue, which may not be encoded yet.
    ++_frames;
}

void PipelinedMp4Writer::WritePlanes(const Nv12View& picture) {
    Item item = PictureItem(Kind::Planes);
    item.picture.Fill(picture);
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
            // Reached with an empty queue only when ending, so everything queued before Finish is
            // still written.
            if (_queue.empty()) break;
            item = std::move(_queue.front());
            _queue.pop_front();
        }
        try {
            if (item.kind == Kind::Picture)
                _inner->WriteFrame(item.picture.rows);
            else if (item.kind == Kind::Planes)
                _inner->WritePlanes(item.picture.planes);
            else
                _inner->WriteSound(item.sound);
        } catch (...) {
            std::lock_guard lock(_mutex);
            _error = std::current_exception();
            // Nothing more will be written, so the waiting items are dropped and a blocked Push is
            // woken to throw.
            _queue.clear();
            _changed.notify_all();
            return;
        }
        std::lock_guard lock(_mutex);
        if (item.kind != Kind::Sound && _spare.size() < _depth)
            _spare.push_back(std::move(item.picture));
        _changed.notify_all();
    }
}

void PipelinedMp4Writer::Finish() {
    {
        std::lock_guard lock(_mutex);
        _ending = true;
        _changed.notify_all();
    }
    // A second call, as when the destructor follows Close, finds nothing to join.
    if (_thread.joinable()) _thread.join();
}

void PipelinedMp4Writer::Close() {
    if (_closed) return;
    // Set before anything can throw, so a repeated Close returns at once.
    _closed = true;
    Finish();
    // The thread has been joined, so the error can be read without the lock.
    RethrowLocked();
    _inner->Close();
}

}  // namespace engine

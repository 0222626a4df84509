/*
 * Moves pixel pack buffers round a cycle. Queue takes one from _free or generates one, starts a
 * read into it and appends it to _queued. Take maps the oldest queued buffer and keeps it in
 * _taken; the next Take or Release unmaps it and returns it to _free.
 */
#include "platform/render/gl/gl_pixel_readback.h"

#include "platform/core/errors.h"

namespace engine::render {

void GlPixelReadback::Queue(GLuint framebuffer, int width, int height) {
    Read read;
    if (!_free.empty()) {
        read = _free.back();
        _free.pop_back();
    } else {
        glGenBuffers(1, &read.buffer);
    }
    read.width = width, read.height = height;
    const GLsizeiptr bytes = GLsizeiptr(width) * height * 4;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    // Storage is made anew only when the byte count changes: 640 x 480 needs 1228800 bytes and so
    // does 480 x 640, so that switch keeps it.
    if (read.bytes != bytes) {
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        read.bytes = bytes;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // With a pack buffer bound the last argument is an offset into it, so null means its start.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Unbound at once: reads into client memory (ReadPixels) need no buffer bound.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    _queued.push_back(read);
}

void GlPixelReadback::Unmap() {
    if (!_taken.buffer) return;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, _taken.buffer);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    _free.push_back(_taken);
    _taken = Read{};
}

bool GlPixelReadback::Take(ImageView& rows) {
    Unmap();
    if (_queued.empty()) return false;
    const Read read = _queued.front();
    _queued.pop_front();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    const auto* data = static_cast<const uint8_t*>(
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, read.bytes, GL_MAP_READ_BIT));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (!data) {
        _free.push_back(read);
        throw EngineError("GL device: the driver cannot map a read-back buffer");
    }
    _taken = read;
    const ptrdiff_t row = ptrdiff_t(read.width) * 4;
    // For 4 x 3 pixels a row is 16 bytes: the view starts at data + 32, the last row in memory,
    // and steps by -16.
    rows = ImageView(read.width, read.height, data + row * (read.height - 1), -row);
    return true;
}

void GlPixelReadback::Release() {
    Unmap();
    for (const Read& r : _queued) glDeleteBuffers(1, &r.buffer);
    for (const Read& r : _free) glDeleteBuffers(1, &r.buffer);
    _queued.clear();
    _free.clear();
}

}  // namespace engine::render

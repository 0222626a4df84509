#pragma once
// The GL device's reads without waiting: each queued read is a glReadPixels
// into a pixel buffer object, which a GPU carries out while the next frame is
// drawn; the buffer is mapped only when its pixels are taken. Buffers are
// reused: a ring that grows to the number of reads the caller keeps waiting
// (two or three for a pipelined writer). Mesa's software rasterizer has no
// GPU to overlap with: it finishes the frame inside the read, so there the
// read costs what a plain one does, less the flipped copy. Needs the device's
// context current on every call.
#include <GLES3/gl31.h>

#include <deque>
#include <vector>

#include "platform/render/image.h"

namespace engine::render {

class GlPixelReadback {
  public:
    GlPixelReadback() = default;
    GlPixelReadback(const GlPixelReadback&) = delete;
    GlPixelReadback& operator=(const GlPixelReadback&) = delete;
    // Queues a read of the framebuffer's colour, `width` x `height`.
    void Queue(GLuint framebuffer, int width, int height);
    // The oldest read (rows bottom-up, as GL lies them), valid until the next
    // call; false when none is queued. Throws EngineError when the driver
    // cannot map the buffer.
    bool Take(ImageView& rows);
    // Deletes the buffers.
    void Release();

  private:
    struct Read {
        GLuint buffer = 0;
        GLsizeiptr bytes = 0;  // the buffer's storage
        int width = 0, height = 0;
    };
    void Unmap();

    std::deque<Read> _queued;
    std::vector<Read> _free;
    Read _taken;  // mapped, handed out by the last Take
};

}  // namespace engine::render

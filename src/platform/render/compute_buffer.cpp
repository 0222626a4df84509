/*
 * Keeps the words in a CPU copy beside a device buffer of the same byte size. SetData writes the
 * copy and then uploads all of it, and GetData answers from the copy without asking the device.
 * The upload and the free both test the device's lifetime token first, since the raw pointer alone
 * cannot tell that the device is gone.
 */
#include "platform/render/compute_buffer.h"

#include "platform/core/world.h"

namespace engine {

ComputeBuffer* ComputeBuffer::Create(int count, int stride, ComputeBufferType type) {
    if (count <= 0 || stride <= 0 || stride % 4 != 0)
        throw EngineError("ComputeBuffer: " + std::to_string(count) + " elements of " +
                          std::to_string(stride) +
                          " bytes (count must be positive, stride a positive multiple of 4)");
    render::Device& device = render::CurrentDevice();
    ComputeBuffer* b = World::Require().CreateObject<ComputeBuffer>();
    b->_count = count;
    b->_stride = stride;
    b->_type = type;
    // One word for each 4 bytes: 2 elements of 20 bytes give 10 words.
    b->_data.assign(static_cast<size_t>(count) * static_cast<size_t>(stride) / 4, 0u);
    b->_device = &device;
    b->_deviceLifetime = device.lifetime();
    b->_buffer = device.CreateBuffer(count * stride, type == ComputeBufferType::IndirectArguments);
    return b;
}

void ComputeBuffer::SetData(const std::vector<uint32_t>& data) {
    if (_released) throw EngineError("ComputeBuffer '" + name + "' was released");
    if (data.size() > _data.size())
        throw OutOfRangeError("ComputeBuffer '" + name + "': " + std::to_string(data.size()) +
                              " words for a buffer of " + std::to_string(_data.size()));
    std::copy(data.begin(), data.end(), _data.begin());
    // After a short write the upload still sends the whole array, so the later words keep their
    // earlier values.
    if (_device && !_deviceLifetime.expired()) _device->UpdateBuffer(_buffer, _data);
}

std::vector<uint32_t> ComputeBuffer::GetData() const {
    return _data;
}

void ComputeBuffer::Release() {
    if (_released) return;
    _released = true;
    if (_device && !_deviceLifetime.expired()) _device->DestroyBuffer(_buffer);
    _buffer = {};
}

ComputeBuffer::~ComputeBuffer() {
    Release();
}

}  // namespace engine

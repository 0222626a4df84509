#pragma once
// A GPU buffer; the indirect-arguments kind feeds indirect instanced draws.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/device.h"

namespace engine {

enum class ComputeBufferType { Default, IndirectArguments };

class ComputeBuffer : public Object {
  public:
    const char* ClassName() const override { return "ComputeBuffer"; }
    // `count` elements of `stride` bytes (a multiple of 4), zero-filled.
    static ComputeBuffer* Create(int count, int stride, ComputeBufferType type);
    // Writes from the first element; more words than the buffer holds is an
    // OutOfRangeError, a released buffer an EngineError.
    void SetData(const std::vector<uint32_t>& data);
    std::vector<uint32_t> GetData() const;
    // The words as last written, without a copy.
    const std::vector<uint32_t>& data() const { return _data; }
    int count() const { return _count; }
    int stride() const { return _stride; }
    // Frees the device buffer; the object stays (and reports released).
    void Release();
    bool isReleased() const { return _released; }
    render::BufferId deviceBuffer() const { return _buffer; }
    ComputeBufferType type() const { return _type; }
    ~ComputeBuffer() override;

  private:
    render::Device* _device = nullptr;
    std::weak_ptr<const void> _deviceLifetime;
    int _count = 0, _stride = 0;
    ComputeBufferType _type = ComputeBufferType::Default;
    std::vector<uint32_t> _data;
    bool _released = false;
    render::BufferId _buffer{};
};

}  // namespace engine

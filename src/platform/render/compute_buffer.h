#pragma once
// A GPU buffer; the indirect-arguments kind feeds indirect instanced draws.
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/device.h"

namespace engine {

enum class ComputeBufferType { Default, IndirectArguments };

class ComputeBuffer : public Object {
public:
    const char* ClassName() const override { return "ComputeBuffer"; }
    static ComputeBuffer* Create(int count, int stride, ComputeBufferType type);
    void SetData(const std::vector<uint32_t>& data);
    std::vector<uint32_t> GetData() const;
    int count() const { return _count; }
    int stride() const { return _stride; }
    // Frees the device buffer; the object stays (and reports released).
    void Release();
    bool isReleased() const { return _released; }
    render::BufferId deviceBuffer() const { return _buffer; }

private:
    int _count = 0, _stride = 0;
    ComputeBufferType _type = ComputeBufferType::Default;
    std::vector<uint32_t> _data;
    bool _released = false;
    render::BufferId _buffer{};
};

}  // namespace engine

#pragma once
// Handle<Tag>: the id of one kind of device object (a texture, a target, ...).
// Each kind has its own tag, so a texture id cannot be passed where a target id
// is wanted. Id 0 is "none"; devices hand out ids from 1.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine::render {

template <class Tag>
struct Handle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(Handle, Handle) = default;
};

using TextureId = Handle<struct TextureTag>;
using TargetId = Handle<struct TargetTag>;
using BufferId = Handle<struct BufferTag>;
using MeshId = Handle<struct MeshTag>;

}  // namespace engine::render

template <class Tag>
struct std::hash<engine::render::Handle<Tag>> {
    size_t operator()(engine::render::Handle<Tag> h) const noexcept {
        return std::hash<uint32_t>{}(h.id);
    }
};

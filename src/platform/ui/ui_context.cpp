#include "platform/ui/ui_context.h"

#include <algorithm>

#include "platform/core/per_world.h"
#include "platform/core/world.h"

namespace engine {

namespace {
PerWorld<std::shared_ptr<UIContext>> g_context;
}  // namespace

UIContext& UIContext::Current() {
    World::Require();
    std::shared_ptr<UIContext>& c = g_context.get();
    if (!c) c = std::make_shared<UIContext>();
    return *c;
}

std::shared_ptr<const FontFace> UIContext::face() {
    if (!_face) _face = FontFace::Default();
    return _face;
}

GlyphAtlas& UIContext::Atlas(int pixelSize) {
    const int size = std::clamp(pixelSize, 1, GlyphAtlas::MAX_PIXEL_SIZE);
    auto& slot = _atlases[size];
    if (!slot) slot = std::make_unique<GlyphAtlas>(face(), size);
    return *slot;
}

void UIContext::QueueLabel(GUILabel label, uint64_t frame) {
    if (frame != _labelFrame) _labels.clear(), _labelFrame = frame;
    _labels.push_back(std::move(label));
}

const std::vector<GUILabel>& UIContext::Labels(uint64_t frame) {
    if (frame != _labelFrame) _labels.clear(), _labelFrame = frame;
    return _labels;
}

}  // namespace engine

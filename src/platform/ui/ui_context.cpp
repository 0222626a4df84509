/*
 * Builds glyph atlases on first request, all from one shared font face, and holds the labels of a
 * single frame at a time. A budget passed through successive BoundedText calls shrinks, so early
 * texts can leave later ones nothing. QueueLabel and Labels share one frame stamp, and whichever
 * first sees a different number empties the queue.
 */
#include "platform/ui/ui_context.h"

#include <algorithm>

#include "platform/core/content_limits.h"
#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/core/world.h"

namespace engine {

UIContext& UIContext::Install(World& world) {
    return world.context().install<UIContext>();
}

UIContext& UIContext::Of(World& world) {
    return world.context().require<UIContext>();
}

std::shared_ptr<const FontFace> UIContext::face() {
    if (!_face) _face = FontFace::Default();
    return _face;
}

GlyphAtlas& UIContext::Atlas(int pixelSize) {
    // Zero and negative sizes become 1, and all sizes above the maximum share one map entry.
    const int size = std::clamp(pixelSize, 1, GlyphAtlas::MAX_PIXEL_SIZE);
    auto& slot = _atlases[size];
    if (!slot) slot = std::make_unique<GlyphAtlas>(face(), size);
    return *slot;
}

std::string_view UIContext::BoundedText(std::string_view text, size_t& budget) {
    const size_t room = std::min(budget, content::limits::MAX_TEXT_CHARACTERS);
    std::string_view kept = Utf8Prefix(text, room);
    // Only kept characters are charged: a budget of 10 is 6 after a text of 4, so a following text
    // of 8 keeps at most 6.
    budget -= CountUtf8Characters(kept);
    if (kept.size() < text.size() && !_warnedCut) {
        _warnedCut = true;
        Debug::LogWarning(
            "a UI text of " + std::to_string(CountUtf8Characters(text)) +
            " characters is cut to its first " + std::to_string(room) + " (a text holds at most " +
            std::to_string(content::limits::MAX_TEXT_CHARACTERS) + ", and " +
            std::to_string(MAX_GLYPHS_PER_PASS) + " characters are drawn in one UI pass)");
    }
    return kept;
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

#pragma once
// UIContext: the UI state of one World: the default font's glyph atlases by
// size, and the immediate-mode GUI's label queue of the current frame. A World
// service, installed with the standard services and by UIRenderer::Install,
// and destroyed with the World.
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/fwd.h"
#include "platform/ui/glyph_atlas.h"
#include "platform/ui/gui.h"

namespace engine {

class UIContext {
  public:
    // Characters laid out in one UI pass (the elements', or the labels'), all
    // texts together: what a frame's glyph work can come to.
    static constexpr size_t MAX_GLYPHS_PER_PASS = 65'536;

    // Makes the World's context; returns the one there is when called again.
    static UIContext& Install(World& world);
    // The World's context; an EngineError when none is installed.
    static UIContext& Of(World& world);

    std::shared_ptr<const FontFace> face();
    // The atlas for text of `pixelSize`: that size's own up to
    // GlyphAtlas::MAX_PIXEL_SIZE, the largest one above.
    GlyphAtlas& Atlas(int pixelSize);
    const std::map<int, std::unique_ptr<GlyphAtlas>>& atlases() const { return _atlases; }

    // At most limits::MAX_TEXT_CHARACTERS of `text`, and no more than `budget`
    // (glyphs this pass may still lay out), which it lowers. Scene files
    // cannot hold longer texts; code can set them, and the first cut in a
    // World is logged as a warning.
    std::string_view BoundedText(std::string_view text, size_t& budget);

    void QueueLabel(GUILabel label, uint64_t frame);
    // The labels queued in `frame`; earlier frames' labels are dropped.
    const std::vector<GUILabel>& Labels(uint64_t frame);

  private:
    std::shared_ptr<const FontFace> _face;
    std::map<int, std::unique_ptr<GlyphAtlas>> _atlases;
    std::vector<GUILabel> _labels;
    uint64_t _labelFrame = 0;
    bool _warnedCut = false;
};

}  // namespace engine

#include "platform/ui/ui_builder.h"

#include <algorithm>
#include <cmath>

#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_text.h"

namespace engine {

namespace {

const Rect WHOLE_PICTURE{0, 0, 1, 1};

void AddText(std::string_view whole, float pixelSize, const Rect& box, TextAnchor anchor,
             const Color& color, const UITransform& placement, UIContext& context, size_t& budget,
             UIDrawList& out) {
    // Leaving here keeps transparent text from using up budget or baking glyphs.
    if (whole.empty() || color.a <= 0) return;
    const std::string_view text = context.BoundedText(whole, budget);
    // Whole pixel sizes keep glyphs on whole pixels of their atlas.
    const int size = std::max(1, static_cast<int>(std::lround(pixelSize)));
    // A size of 17.5 has become 18 by now. Above the largest atlas size this returns the largest
    // atlas, and LayoutText magnifies it because it still receives the full size.
    GlyphAtlas& atlas = context.Atlas(size);
    out.AddText(LayoutText(atlas, static_cast<float>(size), text, box, anchor), atlas, color,
                placement);
}

// A picture drawn over `screen`: only the parts of it that show anything, each
// as its own quad, so that the mostly transparent full-screen pages do not
// blend every pixel of the screen.
void AddImage(const Rect& screen, const Texture* sprite, const Color& color, const UISource& source,
              const UITransform& placement, UIDrawList& out) {
    const PictureCoverage* coverage = sprite ? sprite->coverage() : nullptr;
    if (!coverage) {
        out.AddRect(screen, WHOLE_PICTURE, color, source, placement);
        return;
    }
    const float w = static_cast<float>(sprite->width()), h = static_cast<float>(sprite->height());
    for (const PixelRect& r : coverage->regions()) {
        const Rect uv(float(r.x) / w, float(r.y) / h, float(r.width) / w, float(r.height) / h);
        // From the corners, so that neighbouring parts share their edges exactly.
        const float x0 = screen.x + screen.width * uv.xMin(),
                    x1 = screen.x + screen.width * uv.xMax();
        const float y0 = screen.y + screen.height * uv.yMin(),
                    y1 = screen.y + screen.height * uv.yMax();
        out.AddRect(Rect(x0, y0, x1 - x0, y1 - y0), uv, color, source, placement);
    }
}

}  // namespace

void BuildUIElements(const std::vector<UIElementEntry>& elements, UIContext& context,
                     UIDrawList& out) {
    size_t budget = UIContext::MAX_GLYPHS_PER_PASS;
    for (const UIElementEntry& e : elements) {
        if (auto* image = dynamic_cast<const UIImage*>(e.element)) {
            if (image->color.a <= 0 || e.screenRect.width <= 0 || e.screenRect.height <= 0)
                continue;
            // A sprite that has been destroyed draws like none: the UI is the
            // engine's drawing, not a behaviour's step that an error could end.
            UISource source;
            const Texture* sprite = image->sprite.get();
            if (sprite) source.sprite = image->sprite;
            AddImage(e.screenRect, sprite, image->color, source, e.placement, out);
        } else if (auto* text = dynamic_cast<const UIText*>(e.element)) {
            AddText(text->text, static_cast<float>(text->fontSize) * e.canvasScale, e.screenRect,
                    text->alignment, text->color, e.placement, context, budget, out);
        }
    }
    out.Finalize();
}

void BuildGUILabels(const std::vector<GUILabel>& labels, UIContext& context, UIDrawList& out) {
    size_t budget = UIContext::MAX_GLYPHS_PER_PASS;
    for (const GUILabel& l : labels) {
        // The background goes in before the text so that the text is drawn over it.
        if (l.style.normal.background && l.style.normal.background->a > 0)
            out.AddRect(l.position, WHOLE_PICTURE, *l.style.normal.background, {});
        // Label rectangles are already in screen pixels, hence the identity placement.
        AddText(l.text, static_cast<float>(l.style.EffectiveFontSize()), l.position,
                l.style.alignment, l.style.normal.textColor, UITransform(1.0f), context, budget,
                out);
    }
    out.Finalize();
}

}  // namespace engine

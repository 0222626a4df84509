/*
 * Feeds a draw list from two kinds of input: the elements of the UI trees and the queued GUI
 * labels. Both walk their input in order, add quads, and finalize the list once at the end. Text
 * takes one path for both: it is cut to the pass's remaining budget, laid out in an atlas for its
 * size, and added as quads.
 */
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

}  // namespace

void BuildUIElements(const std::vector<UIElementEntry>& elements, UIContext& context,
                     UIDrawList& out) {
    // Shared by all texts of the pass, so earlier elements are served first.
    size_t budget = UIContext::MAX_GLYPHS_PER_PASS;
    for (const UIElementEntry& e : elements) {
        if (auto* image = dynamic_cast<const UIImage*>(e.element)) {
            if (image->color.a <= 0 || e.screenRect.width <= 0 || e.screenRect.height <= 0)
                continue;
            // A sprite that has been destroyed draws like none: the UI is the
            // engine's drawing, not a behaviour's step that an error could end.
            UISource source;
            if (image->sprite.get()) source.sprite = image->sprite;
            out.AddRect(e.screenRect, WHOLE_PICTURE, image->color, source, e.placement);
        } else if (auto* text = dynamic_cast<const UIText*>(e.element)) {
            AddText(text->text, static_cast<float>(text->fontSize) * e.canvasScale, e.screenRect,
                    text->alignment, text->color, e.placement, context, budget, out);
        }
    }
    // Has to follow the last text: any text may bake glyphs that grow an atlas used by earlier
    // quads.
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

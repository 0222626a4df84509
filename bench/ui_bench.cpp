// Cost of the UI on the CPU each frame: laying out a label, and collecting and
// building an overlay of pages with a text element, as the UI pass does before
// it draws; plus baking a glyph atlas of one size, which happens once a size.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_text.h"

namespace {

void BM_LayoutLabel(benchmark::State& state) {
    engine::GlyphAtlas atlas(engine::FontFace::Default(), 50);
    const std::string text = "FPS: 29.97\nKerning AV To Wa";
    for (auto _ : state) {
        auto layout =
            engine::LayoutText(atlas, 50, text, {50, 50, 100, 50}, engine::TextAnchor::UpperLeft);
        benchmark::DoNotOptimize(layout.quads.data());
    }
}
BENCHMARK(BM_LayoutLabel);

void BM_BakeAsciiAtlas(benchmark::State& state) {
    auto face = engine::FontFace::Default();
    for (auto _ : state) {
        engine::GlyphAtlas atlas(face, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(atlas.image().rgba.data());
    }
}
BENCHMARK(BM_BakeAsciiAtlas)->Arg(13)->Arg(50)->Arg(128)->Unit(benchmark::kMillisecond);

// N pages under a canvas, one in four shown, and a title text.
void BM_BuildOverlay(benchmark::State& state) {
    engine::World world;
    engine::UIContext& ui = engine::UIContext::Install(world);
    auto* canvas = world.CreateNode("Canvas")->AddComponent<engine::Canvas>();
    for (int i = 0; i < state.range(0); ++i) {
        auto* page = world.CreateNode("page" + std::to_string(i), canvas->node())
                         ->AddComponent<engine::UIImage>();
        page->color.a = i % 4 == 0 ? 1.0f : 0.0f;
    }
    auto* title = world.CreateNode("title", canvas->node())->AddComponent<engine::UIText>();
    title->text = "Facade scene 1";
    title->fontSize = 60;
    engine::UIDrawList list;
    for (auto _ : state) {
        list.Clear();
        engine::BuildUIElements(engine::CollectUIElements(world, {1080, 1920}), ui, list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
}
BENCHMARK(BM_BuildOverlay)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();

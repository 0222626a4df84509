// The engine core's hot paths: the per-frame dispatch of N behaviours beside a
// plain loop of virtual calls over the same objects, routine resumes, tween
// steps and the clone of a 50-node template.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/routine/routine_runner.h"
#include "platform/tween/tween.h"

namespace {

// The small behaviour that the dispatch, plain loop and clone benchmarks share: its update is a
// single increment, so the time measured is mostly the cost of reaching it. Populate makes the
// objects for the first two, which differ only in who makes the calls, the world's step or a bare
// loop. The routine and tween benchmarks step their own runner directly, which leaves the rest of
// a world frame out of their figures.
class Counter : public engine::Behaviour {
    VZ_BEHAVIOUR(Counter)
  public:
    int ticks = 0;
    float value = 0;
    void Update() override { ++ticks; }
    void Describe(engine::FieldVisitor& v) override {
        v.Field("ticks", ticks);
        v.Field("value", value);
    }
};

constexpr double kDt = 1.0 / 30;

std::vector<Counter*> Populate(engine::World& w, int n) {
    std::vector<Counter*> all;
    all.reserve(n);
    for (int i = 0; i < n; ++i) all.push_back(w.CreateNode("n")->AddComponent<Counter>());
    w.Step(kDt);  // Start calls out of the way
    return all;
}

void BM_FrameDispatch(benchmark::State& state) {
    engine::World w;
    Populate(w, static_cast<int>(state.range(0)));
    for (auto _ : state) w.Step(kDt);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PlainVirtualLoop(benchmark::State& state) {
    engine::World w;
    std::vector<Counter*> all = Populate(w, static_cast<int>(state.range(0)));
    // Calls go through base pointers, so that Update is reached by virtual dispatch as in an
    // engine that knows only Behaviour.
    std::vector<engine::Behaviour*> base(all.begin(), all.end());
    for (auto _ : state) {
        for (engine::Behaviour* b : base) b->Update();
        // Makes the compiler treat the tick counts as read here; otherwise it could merge or drop
        // the increments across iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000)->Arg(100000);

class Looper : public engine::Behaviour {
    VZ_BEHAVIOUR(Looper)
  public:
    int steps = 0;
    engine::Routine Loop() {
        // Never returns, so a routine is still there to resume however many iterations the
        // benchmark runs; one resume costs one increment and one suspension.
        for (;;) {
            ++steps;
            co_await engine::NextFrame{};
        }
    }
};

void BM_RoutineResume(benchmark::State& state) {
    engine::World w;
    engine::RoutineRunner& routines = engine::RoutineRunner::Install(w);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* l = w.CreateNode("r")->AddComponent<Looper>();
        engine::StartCoroutine(l, l->Loop());
    }
    w.Step(kDt);
    for (auto _ : state) routines.Step(kDt, kDt, w.time().frameCount + 1);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(10000);

void BM_TweenStep(benchmark::State& state) {
    engine::World w;
    engine::TweenRunner& tweens = engine::TweenRunner::Install(w);
    const int n = static_cast<int>(state.range(0));
    engine::Node* owner = w.CreateNode("owner");
    float sink = 0;
    for (int i = 0; i < n; ++i)
        engine::Tween::Value(owner, 0, 1, 1e9)
            .SetEase(engine::Ease::InOutSine)
            .OnUpdate([&](float v) { sink = v; });
    for (auto _ : state) tweens.Step(kDt, w.time().frameCount + 1);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenStep)->Arg(1000)->Arg(10000);

void BM_Clone50NodeTemplate(benchmark::State& state) {
    engine::TypeRegistry::Get().Register<Counter>("Counter");  // cloning makes it by name
    engine::World w;
    engine::Node* root = w.CreateTemplateNode("root");
    std::vector<engine::Node*> nodes{root};
    for (int i = 1; i < 50; ++i) {
        // Node i hangs from node (i - 1) / 3, giving three children a node: 1 to 3 go under the
        // root, 4 to 6 under n1, and 49 under n16. The parent's index is always below i, so it is
        // already in the list.
        engine::Node* n = w.CreateTemplateNode("n" + std::to_string(i), nodes[size_t(i - 1) / 3]);
        n->AddComponent<Counter>();
        nodes.push_back(n);
    }
    engine::Node* parent = w.CreateNode("parent");
    // The time covers the whole cycle of clone, destroy and world step, not the clone alone.
    for (auto _ : state) {
        engine::Node* clone = w.Instantiate(root, parent);
        w.Destroy(clone);
        w.Step(kDt);  // frees the clone
    }
}
BENCHMARK(BM_Clone50NodeTemplate);

}  // namespace

BENCHMARK_MAIN();

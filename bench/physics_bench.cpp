// Cost of a ray cast among N box colliders: the sync that precedes every cast
// (a comparison per collider when nothing moved, a re-placement when all did)
// and Bullet's ray test.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"

namespace {

// A grid of N boxes in the x-y plane at z = 10, the ray through one of them.
std::vector<engine::Node*> Grid(engine::World& world, int n) {
    std::vector<engine::Node*> nodes;
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        engine::Node* node = world.CreateNode("Box");
        node->SetPosition({float(i % side) * 2, float(i / side) * 2, 10});
        node->AddComponent<engine::BoxCollider>();
        nodes.push_back(node);
    }
    world.Step(1.0 / 30);
    return nodes;
}

void BM_RaycastStill(benchmark::State& state) {
    engine::World world;
    Grid(world, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}
BENCHMARK(BM_RaycastStill)->Arg(10)->Arg(1000)->Arg(10000);

void BM_RaycastAfterEveryColliderMoved(benchmark::State& state) {
    engine::World world;
    std::vector<engine::Node*> nodes = Grid(world, int(state.range(0)));
    float step = 0.001f;
    for (auto _ : state) {
        step = -step;  // back and forth, so the grid stays where it is
        for (engine::Node* n : nodes) n->Translate({0, 0, step}, true);
        benchmark::DoNotOptimize(engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    }
}
BENCHMARK(BM_RaycastAfterEveryColliderMoved)->Arg(10)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();

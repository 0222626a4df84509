// Cost of the particle phase: systems at their steady live count.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/media/particles/particle_system.h"
#include "platform/services/standard_services.h"

namespace {

void BM_ParticleSteadyState(benchmark::State& state) {
    engine::World world;
    engine::InstallStandardServices(world);
    auto* ps = world.CreateNode("fx")->AddComponent<engine::ParticleSystem>();
    ps->startLifetime = 1;
    ps->emissionRate = float(state.range(0));  // live count ≈ the rate
    // Twice the expected live count (1000 a second living 1 s is about 1000, the cap 2000), so the
    // cap does not throttle emission.
    ps->maxParticles = int(state.range(0)) * 2;
    ps->gravityModifier = 1;
    ps->Play();
    // Runs past the 1 s lifetime, so the first particles have already expired and births balance
    // deaths before timing starts.
    world.RunSeconds(1.5, 1.0 / 30);
    for (auto _ : state) world.Step(1.0 / 30);
    // The count after the last step stands for every step, which holds only while the population
    // is steady.
    state.SetItemsProcessed(state.iterations() * ps->particleCount());
}
BENCHMARK(BM_ParticleSteadyState)->Arg(1000)->Arg(10000);

void BM_CollectSprites(benchmark::State& state) {
    engine::World world;
    engine::InstallStandardServices(world);
    auto* ps = world.CreateNode("fx")->AddComponent<engine::ParticleSystem>();
    ps->burstCount = int(state.range(0));
    ps->maxParticles = ps->burstCount;
    ps->Play();
    world.Step(1.0 / 30);
    // The world is not stepped in here, so each call collects from the same particles, without
    // simulation cost.
    for (auto _ : state) benchmark::DoNotOptimize(ps->CollectSprites());
    state.SetItemsProcessed(state.iterations() * ps->particleCount());
}
BENCHMARK(BM_CollectSprites)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();

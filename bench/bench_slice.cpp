// Cutting the stick-figure hero (every part of his tree) by a horizontal plane through his
// middle: the worker's time per cut, and the main thread's time to hand the meshes over and
// to apply the result (the upper copy, the pieces' meshes and caps, the ragdoll bodies).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_assets.h"
#include "game/register_game.h"
#include "sdk/slicer/mesh_cut.h"
#include "sdk/slicer/slice_id_provider.h"
#include "sdk/slicer/slice_worker.h"
#include "sdk/slicer/sliceable_character.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr eng::Vec3 kMiddle{0, 0.85f, 0}, kUp{0, 1, 0};

struct Stage {
  eng::Engine engine;
  Stage() {
    eng::registerEngineComponents(engine.registry());
    registerGameComponents(engine.registry());
    eng::installAssetLoaders(engine, BEAMHAND_ASSETS);
    eng::PhysicsWorld::install(engine);
    eng::Animation::install(engine);
    eng::installRenderAssets(engine);
    hero = eng::loadPrefab(engine, "Man/Man1");
  }
  slicer::SliceableCharacter* place() {
    eng::GameObject* go = eng::instantiate(engine, hero, {0, 0, 0}, eng::Quat::identity());
    return go->getComponent<slicer::SliceableCharacter>();
  }
  eng::PrefabRef hero;
};

// The worker's share: the cut of every part, on CPU copies.
void BM_SliceWorkerCut(benchmark::State& state) {
  Stage s;
  slicer::SliceableCharacter* man = s.place();
  std::vector<std::vector<int>> paths;
  std::vector<slicer::CutInput> inputs = man->handOver(kMiddle, kUp, paths);
  size_t triangles = 0;
  for (auto _ : state) {
    for (const slicer::CutInput& in : inputs) {
      slicer::MeshCut cut = slicer::cutMesh(in.mesh, in.planePoint, in.planeNormal);
      triangles += cut.below.indices.size() + cut.above.indices.size();
      benchmark::DoNotOptimize(cut);
    }
  }
  state.counters["parts"] = static_cast<double>(inputs.size());
  benchmark::DoNotOptimize(triangles);
}
BENCHMARK(BM_SliceWorkerCut)->Unit(benchmark::kMicrosecond);

// The main thread's share: slice() (the hand-over) plus the apply in the frame after it,
// without the wait for the worker or the rest of the frame.
void BM_SliceMainThread(benchmark::State& state) {
  Stage s;
  double handOver = 0, apply = 0, worker = 0;
  int64_t n = 0;
  for (auto _ : state) {
    slicer::SliceableCharacter* man = s.place();
    s.engine.step(50);
    auto t0 = Clock::now();
    man->slice(kMiddle, kUp, slicer::SliceIdProvider::next(), [](const slicer::SliceResult&) {});
    double h = std::chrono::duration<double>(Clock::now() - t0).count();
    s.engine.step(50);
    slicer::SliceWorker& w = slicer::SliceWorker::of(s.engine);
    state.SetIterationTime(h + w.lastApplySeconds());
    handOver += h;
    apply += w.lastApplySeconds();
    worker += w.lastWorkSeconds();
    ++n;
    for (eng::GameObject* r : s.engine.roots()) r->destroy();
    s.engine.step(50);
  }
  state.counters["handOver_us"] = handOver / static_cast<double>(n) * 1e6;
  state.counters["apply_us"] = apply / static_cast<double>(n) * 1e6;
  state.counters["worker_us"] = worker / static_cast<double>(n) * 1e6;
}
BENCHMARK(BM_SliceMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Costs of building objects from data: a scene load, a prefab copy, a live-object copy.
#include <benchmark/benchmark.h>

#ifndef BEAMHAND_TEST_FIXTURES
#define BEAMHAND_TEST_FIXTURES BEAMHAND_SOURCE_DIR "/tests/fixtures"
#endif
#include "engine/assets/instantiate.h"
#include "tests/engine/assets/test_types.h"

namespace {

using eng::test::TestEngine;

// 12 objects, 2 prefab instances with a nested one each, overrides, references, bindings.
void BM_LoadScene(benchmark::State& state) {
  TestEngine t;
  for (auto _ : state) benchmark::DoNotOptimize(t.engine.scenes().loadSceneNow("Instances"));
}
BENCHMARK(BM_LoadScene);

// 5 objects (one nested prefab), built from the parsed prefab and destroyed again.
void BM_InstantiatePrefab(benchmark::State& state) {
  TestEngine t;
  eng::PrefabRef panel = eng::loadPrefab(t.engine, "Test/Panel");
  for (auto _ : state) {
    eng::GameObject* o = eng::instantiate(t.engine, panel);
    t.engine.destroyImmediate(o);
  }
}
BENCHMARK(BM_InstantiatePrefab);

// The same 5 objects copied from a live instance, references remapped.
void BM_CopyLiveObject(benchmark::State& state) {
  TestEngine t;
  t.engine.scenes().loadSceneNow("Instances");
  eng::GameObject* ui = t.at("UI");
  for (auto _ : state) {
    eng::GameObject* o = eng::instantiate(t.engine, *ui);
    t.engine.destroyImmediate(o);
  }
}
BENCHMARK(BM_CopyLiveObject);

}  // namespace

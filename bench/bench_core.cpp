// Cost of the frame loop itself: N objects with one per-frame hook each.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

struct Spinner : eng::Component {
  float angle = 0;
  void update() override { angle += 1.0f; }
};

void BM_FrameOverhead(benchmark::State& state) {
  eng::Engine engine;
  for (int i = 0; i < state.range(0); ++i) engine.createObject("o")->addComponent<Spinner>();
  engine.step(50);
  for (auto _ : state) engine.step(50);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOverhead)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

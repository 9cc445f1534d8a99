// The render path on the fixture scene (3D figure, line beam, sparks, particle beam, sprite and
// the UI dialog over a touch surface):
//   BM_RenderPathNull  CPU per frame of Renderer::render with the null backend: scene traversal,
//                      geometry, sorting, batching and the UI's layout and submission.
//   BM_FrameNull       a whole headless frame (the above plus hooks and particle simulation).
//   BM_FrameGl/W/H     frames per second through GL in an offscreen window (SDL's offscreen
//                      driver, llvmpipe here), each frame finished before the next.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "tests/fixtures/render/fixture_scene.h"
#include "tests/fixtures/ui/fixture_dialog.h"

namespace {

void buildScene(eng::Engine& e) {
  e.addModule(std::make_unique<eng::EventSystem>());
  fixture::RenderSceneOptions opts;
  opts.addUi = [](eng::Engine& en, fixture::RenderScene&) { fixture::addFixtureDialog(en); };
  fixture::buildRenderScene(e, opts);
  for (int i = 0; i < 30; ++i) e.step();  // sparks in flight, UI laid out
}

void reportStats(benchmark::State& state, const eng::Renderer& r) {
  state.counters["draw_calls"] = r.stats().drawCalls;
  state.counters["triangles"] = static_cast<double>(r.stats().triangles);
  state.counters["ui_quads"] = r.stats().uiQuads;
  state.counters["particles"] = r.stats().particles;
}

void BM_RenderPathNull(benchmark::State& state) {
  eng::Engine e;
  auto* r = e.addModule(std::make_unique<eng::Renderer>());
  buildScene(e);
  for (auto _ : state) r->render(e);
  reportStats(state, *r);
}
BENCHMARK(BM_RenderPathNull)->Unit(benchmark::kMicrosecond);

void BM_FrameNull(benchmark::State& state) {
  eng::Engine e;
  auto* r = e.addModule(std::make_unique<eng::Renderer>());
  buildScene(e);
  for (auto _ : state) e.step();
  reportStats(state, *r);
}
BENCHMARK(BM_FrameNull)->Unit(benchmark::kMicrosecond);

void BM_FrameGl(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  eng::WindowOptions o;
  o.width = static_cast<int>(state.range(0));
  o.height = static_cast<int>(state.range(1));
  o.vsync = false;
  o.hidden = true;
  std::string error;
  auto window = eng::Window::create(o, &error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    eng::Engine e;
    e.setHeadless(false);
    auto* r =
        e.addModule(std::make_unique<eng::Renderer>(eng::Renderer::Backend::GL, window.get()));
    buildScene(e);
    for (auto _ : state) {
      e.step();
      window->swap();
      glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    reportStats(state, *r);
  }
}
BENCHMARK(BM_FrameGl)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

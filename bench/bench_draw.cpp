// The draw tool's worst case: a stroke of 2000 drag events (4001 pieces), then the frame
// that finishes it (release: one rigid body over every piece) and the next 60 frames of the
// line falling onto a floor. The stroke itself is built untimed before each iteration.
// Counters: release_ms (the release frame) and fall_mean_ms (mean of the 60 frames).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/platform/stored_settings.h"
#include "engine/render/camera.h"
#include "engine/render/render_assets.h"
#include "game/register_game.h"
#include "game/tools/draw_obj.h"
#include "game/tools/hand_draw.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// It also divides the index in stroke(), so changing it alters how densely the same curve is
// sampled, not its length.
constexpr int kDrags = 2000;
constexpr int kFallFrames = 60;
constexpr eng::Ticks kFrame = 50;  // 1/60 s

// One complete headless scene per iteration: camera, floor and drawing tool. The raw pointers are
// borrowed from objects the engine owns, so they are valid only as long as this Rig.
struct Rig {
  eng::Engine engine;
  eng::Input* input = nullptr;
  eng::Camera* camera = nullptr;
  HandDraw* pen = nullptr;

  // Components and asset loaders are registered before the prefab is instantiated, since it is
  // built from them. pen stays null when the prefab or its HandDraw is missing, so callers must
  // check it before stroke().
  Rig() {
    engine.setHeadless(true);
    eng::registerEngineComponents(engine.registry());
    registerGameComponents(engine.registry());
    eng::installAssetLoaders(engine, BEAMHAND_ASSETS);
    eng::installRenderAssets(engine);
    input = engine.addModule(std::make_unique<eng::Input>());
    eng::PhysicsWorld::install(engine);
    eng::Animation::install(engine);
    eng::GameObject* cam = engine.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    camera = cam->addComponent<eng::Camera>();
    eng::GameObject* floor = engine.createObject("Floor");
    // The box is 1 high, so its top lies at y = -3. The stroke's lowest point is 1.5 - 0.6 = 0.9,
    // which leaves about 3.9 units to fall.
    floor->transform().setPosition({0, -3.5f, 0});
    floor->addComponent<eng::BoxCollider>()->setSize({40, 1, 2});
    eng::GameObject* tool = eng::instantiatePrefab(engine, "Hand/HandDRAW");
    pen = tool ? tool->getComponent<HandDraw>() : nullptr;
    engine.step(kFrame);
  }
  // This moves the pointer without raising any event. The caller invokes the pen's own hooks
  // afterwards.
  void pointAt(eng::Vec3 p) {
    eng::Vec3 s = camera->worldToScreenPoint(p);
    input->setPointerPosition({s.x, s.y});
  }
  // A wavy stroke across the view, one frame per 50 drags.
  void stroke() {
    // Maps drag 0..2000 to x from -4 to 4: i = 1000 gives (0, 1.5), and i = 0 gives about (-4,
    // 1.82). The float product comes before the division, so no step is lost to integer rounding.
    auto at = [](int i) {
      float x = -4.0f + 8.0f * static_cast<float>(i) / kDrags;
      return eng::Vec3{x, 1.5f + 0.6f * std::sin(3.0f * x), 0};
    };
    pointAt(at(0));
    pen->onPointerDown();
    for (int i = 1; i <= kDrags; ++i) {
      pointAt(at(i));
      pen->onDrag();
      // 2000 drags make 40 frames. The last drag also steps, so the stroke ends on a frame
      // boundary.
      if (i % 50 == 0) engine.step(kFrame);
    }
  }
};

// Out of line so a profiler can be pointed at the release frame alone.
[[gnu::noinline]] void releaseFrame(Rig& rig) {
  rig.pen->onPointerUp();
  rig.engine.step(kFrame);
}

void BM_DrawRelease(benchmark::State& state) {
  const fs::path data = fs::temp_directory_path() / "bench_draw";
  fs::create_directories(data);
  std::shared_ptr<eng::StoredSettings> stored =
      eng::StoredSettings::open(data / eng::StoredSettings::kFileName);
  eng::StoredSettings::setCurrent(stored);
  double releaseMs = 0, fallMs = 0;
  size_t pieces = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    if (!rig->pen) {
      state.SkipWithError("no Hand/HandDRAW");
      break;
    }
    rig->stroke();
    DrawObj* line = rig->pen->currentDrawObj.get();
    pieces = line ? line->transform().children().size() : 0;
    state.ResumeTiming();

    auto t0 = Clock::now();
    releaseFrame(*rig);
    auto t1 = Clock::now();
    for (int f = 0; f < kFallFrames; ++f) rig->engine.step(kFrame);
    auto t2 = Clock::now();
    releaseMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    fallMs += std::chrono::duration<double, std::milli>(t2 - t1).count() / kFallFrames;
    ++runs;

    state.PauseTiming();
    rig.reset();
    state.ResumeTiming();
  }
  eng::StoredSettings::setCurrent(nullptr);
  if (runs == 0) return;
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["release_ms"] = releaseMs / runs;
  state.counters["fall_mean_ms"] = fallMs / runs;
}
BENCHMARK(BM_DrawRelease)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

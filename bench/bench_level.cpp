// Every shipped level replayed headless with its recorded solution, the way levelcheck plays
// it: the logic and physics of each frame (input, hooks, physics steps, animators; no
// renderer) timed one frame at a time. Reports the mean and worst frame and how many times
// faster than real time the attempt replays.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/scene_loader.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/platform/settings.h"
#include "engine/platform/stored_settings.h"
#include "engine/platform/web_module.h"
#include "engine/render/render_assets.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_assets.h"
#include "game/data/brush_manager.h"
#include "game/data/pref_manager.h"
#include "game/level_play/game_controller.h"
#include "game/localization/localization_manager.h"
#include "game/register_game.h"
#include "game/startup/remote_config.h"
#include "game/ui/message_manager.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// At 1/60 s a frame this is 60 s of game time. An attempt still undecided by then keeps the
// outcome "none" and counts as not won.
constexpr int kFrameLimit = 3600;

struct Solution {
  double dt = 1.0 / 60.0;
  std::vector<eng::ScheduledInput> touches;  // in layout pixels = the headless screen
};

// A file without "dt" keeps the 1/60 s default. An unreadable file yields empty text, on which the
// parser throws.
Solution readSolution(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  Solution s;
  auto doc = nlohmann::json::parse(ss.str());
  s.dt = doc.value("dt", s.dt);
  for (const auto& e : doc["events"]) {
    eng::ScheduledInput in;
    in.frame = e["frame"].get<int64_t>();
    const std::string t = e["type"].get<std::string>();
    if (t == "text") continue;  // no level types text
    if (t == "back") {
      // A back key has no position, so it is stored before x and y are read.
      in.kind = eng::ScheduledInput::Kind::BackKey;
      s.touches.push_back(in);
      continue;
    }
    // Only press and release are matched by name; drag, like whatever else gets this far, becomes
    // a Move.
    in.pointer.type = t == "press"     ? eng::PointerEvent::Type::Press
                      : t == "release" ? eng::PointerEvent::Type::Release
                                       : eng::PointerEvent::Type::Move;
    in.pointer.position = {e["x"].get<float>(), e["y"].get<float>()};
    s.touches.push_back(in);
  }
  return s;
}

// Where the scene sits in the default order: the stored level its player has.
int orderIndex(const std::string& scene) {
  // The result is the position in the order, not the number in the name: if order[7] is 12,
  // "Level12" gives 7.
  const auto& order = RemoteConfig::defaultLevelOrder();
  for (size_t i = 0; i < order.size(); ++i)
    if (scene == "Level" + std::to_string(order[i])) return static_cast<int>(i);
  // A scene outside the order gets 52, which is above all three unlock thresholds in replay().
  // Several such scenes tie and are then sorted by name.
  return 52;
}

// A default Attempt has no frames and an empty outcome, which BM_Level counts as not won.
struct Attempt {
  std::vector<double> frameMs;
  std::string outcome;
};

// Plays one attempt from a blank state: stored data is wiped and the game's statics reset, then an
// engine is built, given the scene and the touches, and stepped until an outcome appears. Only the
// steps are timed here; the caller times the whole call.
Attempt replay(const std::string& scene, const Solution& solution, const fs::path& data) {
  // Settings saved by the previous attempt would otherwise carry over into this one.
  fs::remove_all(data);
  fs::create_directories(data);
  // These statics outlive the Engine, so building a new one does not reset them.
  BrushManager::resetForTests();
  LocalizationManager::resetForTests();
  RemoteConfig::resetForTests();
  MessageManager::resetForTests();
  GameController::resetStaticsForTests();
  Attempt a;
  {
    eng::Engine engine;
    engine.setHeadless(true);
    const fs::path assets = BEAMHAND_ASSETS;
    // A truthy result means the settings failed to load. The attempt ends here, before a current
    // store is set, so there is nothing to undo.
    if (engine.settings().load(assets / "settings" / "default.json")) return a;
    engine.setDataDir(data);
    std::shared_ptr<eng::StoredSettings> stored =
        eng::StoredSettings::open(data / eng::StoredSettings::kFileName);
    eng::StoredSettings::setCurrent(stored);
    const int index = orderIndex(scene);
    // The player's progress is made to fit the level. Index 9, for example, passes the first two
    // thresholds (4 and 8) but not 14, so scale and ice are unlocked and draw is not.
    stored->assign("current_level=" + std::to_string(index));
    if (index > 4) stored->assign("handScaleUnlocked=1");
    if (index > 8) stored->assign("handIceUnlocked=1");
    if (index > 14) stored->assign("handDrawUnlocked=1");
    // As in levelcheck: the daily promotion would cover the level from index 10 on.
    PrefManager::setLastPromotionShowTime();
    // A fixed seed gives each replay the same random sequence, which a recorded solution depends
    // on.
    eng::Random::seed(20260101u);

    eng::registerEngineComponents(engine.registry());
    registerGameComponents(engine.registry());
    eng::installAssetLoaders(engine, assets.string());
    eng::installRenderAssets(engine);
    eng::installUiAssets(engine);
    auto* input = engine.addModule(std::make_unique<eng::Input>());
    eng::EventSystem::install(engine);
    eng::PhysicsWorld::install(engine);
    eng::Animation::install(engine);
    eng::Audio::install(engine, eng::Audio::Options{false, 1024});
    engine.addModule(std::make_unique<eng::WebModule>(engine.settings()));
    // The scene is loaded after the component types, loaders and modules are in place, and the
    // touches are scheduled before the first step so that events of frame 1 are not missed.
    engine.scenes().loadSceneNow(scene);
    input->schedule(solution.touches);

    const eng::Ticks dt = eng::secondsToTicks(solution.dt);
    a.frameMs.reserve(kFrameLimit);
    // The outcome is tested before each step, so the frame that decides the level is still timed
    // and counted.
    for (int f = 0; f < kFrameLimit && engine.runReport().outcome == "none"; ++f) {
      auto t0 = Clock::now();
      engine.step(dt);
      a.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    a.outcome = engine.runReport().outcome;
  }
  // The inner scope has already destroyed the engine, so its teardown ran while the store was
  // still current.
  eng::StoredSettings::setCurrent(nullptr);
  return a;
}

// Replays one scene several times and pools the frames of all attempts. The scene name is bound at
// registration.
void BM_Level(benchmark::State& state, std::string scene) {
  const fs::path assets = BEAMHAND_ASSETS;
  const Solution solution = readSolution(assets / "solutions" / (scene + ".json"));
  const fs::path data = fs::temp_directory_path() / ("bench-level-" + scene);
  double sum = 0, worst = 0, wholeMs = 0;
  size_t frames = 0;
  bool won = true;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Attempt a = replay(scene, solution, data);
    // This covers the whole call, including the wiping of the data directory and the engine's
    // teardown.
    wholeMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // One lost attempt keeps this false for the rest of the run.
    won = won && a.outcome == "win";
    for (double ms : a.frameMs) {
      sum += ms;
      worst = std::max(worst, ms);
    }
    frames += a.frameMs.size();
  }
  fs::remove_all(data);
  if (!won) state.SkipWithError("the solution did not win");
  // The mean is taken over all frames, so longer attempts weigh more. At 1/60 s a frame, a mean of
  // 0.5 ms gives an x_realtime of about 33.
  const double mean = frames ? sum / static_cast<double>(frames) : 0;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["mean_ms"] = mean;
  state.counters["worst_ms"] = worst;
  // Game seconds replayed per real second.
  state.counters["x_realtime"] = mean > 0 ? solution.dt * 1000.0 / mean : 0;
  // The same with the engine's set-up and the scene load counted in.
  state.counters["x_realtime_whole"] =
      wholeMs > 0 ? static_cast<double>(frames) * solution.dt * 1000.0 / wholeMs : 0;
}

// One benchmark per level scene that has a solution.
const bool registered = [] {
  std::vector<std::string> scenes;
  // "Level3.again.json" has the stem "Level3.again", whose own extension is ".again", so it is
  // passed over while "Level3.json" is kept.
  for (auto& e : fs::directory_iterator(fs::path(BEAMHAND_ASSETS) / "solutions"))
    // <scene>.again.json is the scene's second-round solution, not a scene.
    if (e.path().extension() == ".json" && e.path().stem().extension() != ".again")
      scenes.push_back(e.path().stem().string());
  // Directory iteration has no defined order. Sorting by play order, then by name, keeps the
  // report stable.
  std::sort(scenes.begin(), scenes.end(), [](const std::string& a, const std::string& b) {
    return orderIndex(a) != orderIndex(b) ? orderIndex(a) < orderIndex(b) : a < b;
  });
  for (const auto& s : scenes)
    benchmark::RegisterBenchmark(("BM_Level/" + s).c_str(), BM_Level, s)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  // The value only gives the namespace-scope constant an initializer, which makes the registration
  // run before main().
  return true;
}();

}  // namespace

#include "app/replay.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "engine/render/screen.h"

namespace app {

void scheduleTouches(eng::Engine& engine, const TouchScript& script) {
  auto* input = engine.module<eng::Input>();
  if (!input) return;
  eng::Vec2 screen = eng::screenSize(engine);
  for (eng::ScheduledInput e : script.entries) {
    e.pointer.position = layoutToScreen(e.pointer.position, screen);
    input->schedule(e);
  }
}

TouchScript recordedTouches(eng::Engine& engine, double dt) {
  TouchScript s;
  s.dt = dt;
  auto* input = engine.module<eng::Input>();
  if (!input) return s;
  eng::Vec2 screen = eng::screenSize(engine);
  for (eng::ScheduledInput e : input->recorded()) {
    e.pointer.position = screenToLayout(e.pointer.position, screen);
    s.entries.push_back(e);
  }
  return s;
}

int64_t runFixedSteps(eng::Engine& engine, double dt, int64_t frames, eng::Window* window,
                      bool stopAtOutcome, bool pacedToWallClock) {
  const eng::Ticks ticks = eng::secondsToTicks(dt);
  const int fps = static_cast<int>(std::lround(1.0 / dt));
  const auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  while ((frames < 0 || n < frames) && !engine.runReport().stop && !eng::quitRequested()) {
    engine.step(ticks);
    ++n;
    if (window) {
      window->swap();
      window->pace(fps);
    } else if (pacedToWallClock) {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(dt * n));
    }
    if (stopAtOutcome && engine.runReport().outcome != "none") break;
  }
  return n;
}

}  // namespace app

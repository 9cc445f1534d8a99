#include "app/replay.h"

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <thread>

#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/system.h"
#include "engine/platform/web_module.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/touch_surface.h"
#include "engine/ui/ui_tree.h"

namespace app {

namespace {

// The level's 9:16 area on the screen: the layout fitted to the part the main camera fits its
// design area to (the screen above any banner inset).
TouchPlacement levelFit(eng::Engine& engine) {
  const eng::Vec2 screen = eng::screenSize(engine);
  eng::Camera* cam = eng::Camera::main(engine);
  const float inset = cam ? cam->inset() : 0.0f;
  const eng::Vec2 area{screen.x, screen.y * (1 - inset)};
  TouchPlacement fit;
  fit.offset = layoutToScreen({0, 0}, area) + eng::Vec2{0, screen.y * inset};
  fit.scale = layoutToScreen({1, 1}, area) - layoutToScreen({0, 0}, area);
  return fit;
}

// The layout fills the screen, scaled: every element is where it was at 9:16.
bool layoutIsTheScreen(const TouchPlacement& fit) {
  return std::fabs(fit.offset.x) < 0.5f && std::fabs(fit.offset.y) < 0.5f;
}

// Touches on the level's surface mean the level under them, shown through the fitted camera;
// an element over the whole screen (a dialog's backdrop) lies under every place alike.
bool placedLikeTheLevel(const eng::UiTouchTarget& t) {
  return dynamic_cast<eng::TouchSurface*>(t.graphic) ||
         (t.there.width >= kLayoutSize.x - 0.5f && t.there.height >= kLayoutSize.y - 0.5f) ||
         !(t.there.width > 0) || !(t.there.height > 0);
}

TouchPlacement byElement(const eng::UiTouchTarget& t) {
  TouchPlacement p;
  p.onUi = true;
  p.scale = {t.here.width / t.there.width, t.here.height / t.there.height};
  p.offset = {t.here.x - t.there.x * p.scale.x, t.here.y - t.there.y * p.scale.y};
  return p;
}

// Each pointer keeps its press's placement until it lifts; a pointer that is not down is
// placed on its own.
template <class Place>
eng::Input::Placer heldPlacer(Place place, bool toScreen) {
  auto held = std::make_shared<std::map<int, TouchPlacement>>();
  return [held, place, toScreen](const eng::PointerEvent& e) {
    TouchPlacement p;
    auto it = held->find(e.pointerId);
    if (e.type == eng::PointerEvent::Type::Press)
      p = (*held)[e.pointerId] = place(e.position);
    else if (it != held->end())
      p = it->second;
    else
      p = place(e.position);
    if (e.type == eng::PointerEvent::Type::Release) held->erase(e.pointerId);
    return toScreen ? p.place(e.position) : p.unplace(e.position);
  };
}

}  // namespace

TouchPlacement touchPlacement(eng::Engine& engine, eng::Vec2 layout) {
  const TouchPlacement fit = levelFit(engine);
  if (layoutIsTheScreen(fit)) return fit;
  auto target = eng::uiTouchTargetAt(engine, layout, kLayoutSize);
  return !target || placedLikeTheLevel(*target) ? fit : byElement(*target);
}

TouchPlacement screenTouchPlacement(eng::Engine& engine, eng::Vec2 screen) {
  const TouchPlacement fit = levelFit(engine);
  if (layoutIsTheScreen(fit)) return fit;
  auto target = eng::uiTouchTargetNow(engine, screen, kLayoutSize);
  return !target || placedLikeTheLevel(*target) ? fit : byElement(*target);
}

void scheduleTouches(eng::Engine& engine, const TouchScript& script) {
  auto* input = engine.module<eng::Input>();
  if (!input) return;
  input->setPlacer(heldPlacer([&engine](eng::Vec2 p) { return touchPlacement(engine, p); }, true));
  for (eng::ScheduledInput e : script.entries) {
    e.layout = true;
    input->schedule(e);
  }
}

void recordTouches(eng::Engine& engine) {
  auto* input = engine.module<eng::Input>();
  if (!input) return;
  input->setRecordPlacer(
      heldPlacer([&engine](eng::Vec2 p) { return screenTouchPlacement(engine, p); }, false));
  input->setRecording(true);
}

TouchScript recordedTouches(eng::Engine& engine, double dt) {
  TouchScript s;
  s.dt = dt;
  auto* input = engine.module<eng::Input>();
  if (!input) return s;
  eng::Vec2 screen = eng::screenSize(engine);
  for (eng::ScheduledInput e : input->recorded()) {
    if (!e.layout) e.pointer.position = screenToLayout(e.pointer.position, screen);
    e.layout = false;
    s.entries.push_back(e);
  }
  return s;
}

int64_t runFixedSteps(eng::Engine& engine, double dt, int64_t frames, eng::Window* window,
                      bool stopAtOutcome, bool pacedToWallClock) {
  const eng::Ticks ticks = eng::secondsToTicks(dt);
  const int fps = static_cast<int>(std::lround(1.0 / dt));
  const auto start = std::chrono::steady_clock::now();
  // Answers come in wall-clock time while time-outs count frames: while a request is out,
  // frames keep to the wall clock, so a slow answer is waited for as long as a player would.
  std::chrono::steady_clock::time_point waitingSince{};
  int64_t waitingFrom = -1;  // the frame the wait began, or -1: no request out
  int64_t n = 0;
  while ((frames < 0 || n < frames) && !engine.runReport().stop && !eng::quitRequested()) {
    engine.step(ticks);
    ++n;
    if (window) {
      window->swap();
      window->pace(fps);
    } else if (pacedToWallClock) {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(dt * n));
    } else if (auto* web = engine.module<eng::WebModule>(); web && web->web().inFlight() > 0) {
      if (waitingFrom < 0) {
        waitingSince = std::chrono::steady_clock::now();
        waitingFrom = n;
      }
      std::this_thread::sleep_until(waitingSince +
                                    std::chrono::duration<double>(dt * (n - waitingFrom)));
    } else {
      waitingFrom = -1;
    }
    if (stopAtOutcome && engine.runReport().outcome != "none") break;
  }
  return n;
}

}  // namespace app

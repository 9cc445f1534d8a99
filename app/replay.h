#pragma once
// Runs that must replay exactly: touches scheduled from a script, touches recorded, and the
// windowed loop that steps a fixed frame time (never the clock's) for them.
#include <cstdint>

#include "app/app.h"
#include "app/touch_script.h"

namespace eng {
class Engine;
class Window;
}  // namespace eng

namespace app {

// Schedules the script's touches on the engine's input module. Each press is placed on the
// screen in the frame it comes, as it would have landed at 9:16: on a UI element that would
// have taken it there (a tool button on the bottom bar), at the same place in that element as
// the element is laid out now; elsewhere (the level's touch surface, nothing) on the level's
// 9:16 area as the camera fits it. Its drags and release follow the press's placement.
void scheduleTouches(eng::Engine& engine, const TouchScript& script);
// Starts recording: presses are put into the layout the same way back, by what they land on.
void recordTouches(eng::Engine& engine);
// What the input module recorded since recording began, in the layout's coordinates.
TouchScript recordedTouches(eng::Engine& engine, double dt);

// A press's placement: screen = offset + layout * scale.
struct TouchPlacement {
  eng::Vec2 offset;
  eng::Vec2 scale{1, 1};
  bool onUi = false;  // placed by a UI element's rectangle
  eng::Vec2 place(eng::Vec2 layout) const {
    return {offset.x + layout.x * scale.x, offset.y + layout.y * scale.y};
  }
  eng::Vec2 unplace(eng::Vec2 screen) const {
    return {(screen.x - offset.x) / scale.x, (screen.y - offset.y) / scale.y};
  }
};
// The placement of a press at `layout` in a script, and of a press made at `screen` pixels,
// on the screen as it stands now.
TouchPlacement touchPlacement(eng::Engine& engine, eng::Vec2 layout);
TouchPlacement screenTouchPlacement(eng::Engine& engine, eng::Vec2 screen);

// One step of `dt` per frame, shown in `window` (when given) and paced to the display, the
// window kept 9:16. Stops at quit, after `frames` (< 0: no limit), or with `stopAtOutcome`
// at the end of the frame in which the attempt's outcome was set. Headless, frames run as
// fast as they can, except while a web request is out (or with `pacedToWallClock`): then they
// keep to the wall clock. Returns the frames run.
int64_t runFixedSteps(eng::Engine& engine, double dt, int64_t frames, eng::Window* window,
                      bool stopAtOutcome, bool pacedToWallClock = false);

}  // namespace app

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

// Schedules the script's touches on the engine's input module, from layout to screen pixels.
void scheduleTouches(eng::Engine& engine, const TouchScript& script);
// What the input module recorded since recording began, in the layout's coordinates.
TouchScript recordedTouches(eng::Engine& engine, double dt);

// One step of `dt` per frame, shown in `window` (when given) and paced to the display, the
// window kept 9:16. Stops at quit, after `frames` (< 0: no limit), or with `stopAtOutcome`
// at the end of the frame in which the attempt's outcome was set. Returns the frames run.
int64_t runFixedSteps(eng::Engine& engine, double dt, int64_t frames, eng::Window* window,
                      bool stopAtOutcome, bool pacedToWallClock = false);

}  // namespace app

#pragma once
// Recorded touches of one attempt, as levelcheck, the benchmarks and --record/--script use
// them: {"dt": 0.0166667, "events": [{"frame": 12, "type": "press", "x": 540, "y": 700}]}.
// Types are press, drag, release, back and text ({"frame": 40, "type": "text", "text": "张三"}:
// typed into the focused text field); positions are in the 1080 x 1920 layout with the origin
// at the bottom left; frame 1 is the first frame of the scene. "pointer" (0..31) is optional.
// The engine's line format ("12 press 540 700") is read as well, with the default frame time.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/input.h"

namespace app {

// The layout the recorded positions are measured in.
constexpr eng::Vec2 kLayoutSize{1080, 1920};

struct TouchScript {
  double dt = 1.0 / 60.0;
  std::vector<eng::ScheduledInput> entries;  // in frame order
};

// False with `error` naming the file (`name`), the event and the field when malformed.
bool parseTouchScript(std::string_view text, const std::string& name, TouchScript& out,
                      std::string* error);
bool readTouchScript(const std::string& file, TouchScript& out, std::string* error);
std::string formatTouchScript(const TouchScript& script);
bool writeTouchScript(const std::string& file, const TouchScript& script, std::string* error);

// Positions between the layout and a screen of `screen` pixels. The layout maps uniformly onto
// the centred 9:16 part of the screen, where the level's design area shows at any shape.
// Replays place UI taps by the element they land on instead (app/replay.h).
eng::Vec2 layoutToScreen(eng::Vec2 p, eng::Vec2 screen);
eng::Vec2 screenToLayout(eng::Vec2 p, eng::Vec2 screen);

}  // namespace app

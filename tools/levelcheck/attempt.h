#pragma once
// One attempt at a scene, played in a child process of its own (a fresh engine, fresh
// process-wide state, and a crash that stays there), stepped at the script's frame time.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/touch_script.h"
#include "engine/core/math.h"
#include "tools/levelcheck/hint.h"

namespace levelcheck {

struct Attempt {
  std::string scene;
  std::filesystem::path assets;
  std::filesystem::path dir;  // the attempt's own; its data directory lives inside
  std::vector<std::string> prefs;
  app::TouchScript script;
  int frames = 3600;
  // The virtual screen in pixels; 0 x 0: the default 1080 x 1920.
  int width = 0, height = 0;
  // Taps the lock that is `tapLock`-th in the scene (creation order) at `tapFrame`, wherever
  // it is on screen by then; -1: no tap.
  int tapLock = -1;
  int tapFrame = 0;
  // Draws the last frame (GL, offscreen) into dir/tile.rgba, `tileScale` times smaller, with
  // the caption showing `label`; no play is checked.
  bool tile = false;
  int tileScale = 4;
  std::string label;
  // Starts the level as a replay from the fail screen does: with its hint shown.
  bool showHint = false;
  // The level's idea is timing: the hint's tap carries the moment of the solution's press.
  bool timedHint = false;
};

// A tile's size and pixels, as the child drew it.
struct Tile {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
bool readTile(const std::filesystem::path& dir, Tile& out);

// Where a scripted press landed, read from the screen as it stood just before it.
struct PressInfo {
  int64_t frame = 0;
  eng::Vec2 at;      // in the script's layout
  std::string zone;  // the bar or strip it lies under; empty when in the play area
  bool onButton = false;
};

struct AttemptResult {
  bool ran = false;  // the child ran to its end
  std::string error;
  std::string outcome = "none";
  int64_t frames = 0;
  int contentErrors = 0;
  int locksAtStart = 0;
  bool tapRemovedLock = false;
  std::vector<PressInfo> presses;
  std::string log;  // the child's log lines
  // The hint the script's first gesture on the play area calls for (none without one).
  std::optional<HintShape> wantedHint;
  // The level's hint object (the controller's hintObj) and what it shows; whether it was
  // shown after the first frame and after the frame of that first gesture's press.
  bool hasHintObj = false;
  std::optional<HintShape> sceneHint;
  std::string hintTouchable;  // what in the hint could take a touch or stop a ray
  bool hintShownAtStart = false;
  bool hintShownAfterPress = false;
  // What reads wrong at the first frame (tools/levelcheck/layout.h).
  std::vector<std::string> layout;
};

AttemptResult runAttempt(const Attempt& attempt);

// Runs every attempt, up to `jobs` at once; results in the attempts' order.
std::vector<AttemptResult> runAttempts(const std::vector<Attempt>& attempts, int jobs);

}  // namespace levelcheck

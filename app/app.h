#pragma once
// The game's entry: what the command line asked for, and the run itself.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::string assets;    // assets root; empty: next to the source tree or the binary
  std::string dataDir;   // player data; empty: settings, then the XDG data directory
  std::string settings;  // the user's settings file, merged over the shipped defaults
  std::string scene = "Splash";
  int frames = -1;                 // -1: until quit (window) or the default count (headless)
  double dt = 1.0 / 60.0;          // seconds per frame in fixed-step runs
  std::string script;              // recorded touches to replay
  std::string record;              // record touches to this file while playing
  std::string screenshot;          // PNG of the last frame
  int hold = 0;                    // frames run after the end (not counted), for screenshots
  std::vector<std::string> prefs;  // KEY=VALUE stored before the first frame
  // Window size, or the virtual screen of headless runs, in pixels; 0 x 0: the defaults
  // (a 540 x 960 window, a 1080 x 1920 virtual screen).
  int width = 0, height = 0;
  std::string dialog;  // a dialog kind opened over the starting scene
  bool hint = false;   // the first level starts with its replay hint shown
  // "yyyy-MM-ddTHH:mm": the local clock (UTC+8) stands still at this reading (tests of the
  // date and hour rules); empty: the system's clock.
  std::string clock;
  // Headless frames keep to the wall clock, so servers' answers and real-time waits meet
  // in the same frames as in a window.
  bool paced = false;
  std::string clearCache;  // "pref", "remote" or "level": wipe that, then exit
};

// Reads "yyyy-MM-ddTHH:mm" as a local reading in UTC+8 into UTC milliseconds; false with
// `error` naming the value when it is no such date and time.
bool parseClock(const std::string& text, int64_t& utcMillis, std::string* error);

// Reads "WxH" (e.g. "1080x2400") into `width` and `height`; false with `error` naming the
// value when it is not two whole numbers from 16 to 8192.
bool parseSize(const std::string& text, int& width, int& height, std::string* error);

// Exit status: 0 on success, 2 when content (scene, prefab, settings) was broken.
int run(const Options& options);

}  // namespace app

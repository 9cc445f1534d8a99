#include "app/app.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/dialog_option.h"
#include "app/modules.h"
#include "app/replay.h"
#include "app/touch_script.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/clock.h"
#include "engine/platform/files.h"
#include "engine/platform/guarded_read.h"
#include "engine/platform/input.h"
#include "engine/platform/network.h"
#include "engine/platform/settings.h"
#include "engine/platform/stored_settings.h"
#include "engine/platform/system.h"
#include "engine/render/screen.h"
#include "game/level_play/game_controller.h"
#include "game/ui/cache_clear.h"

namespace app {
namespace fs = std::filesystem;

namespace {

constexpr int kDefaultHeadlessFrames = 3600;
constexpr int kClockOffsetMinutes = 480;

fs::path assetsRoot(const Options& o) {
  if (!o.assets.empty()) return o.assets;
  return BEAMHAND_ASSETS_DIR;
}

bool loadSettings(eng::Engine& engine, const fs::path& assets, const Options& o) {
  if (auto err = engine.settings().load(assets / "settings" / "default.json")) {
    std::fprintf(stderr, "settings: %s\n", err->message().c_str());
    return false;
  }
  eng::configureReadLimits(engine.settings());
  if (!o.settings.empty()) {
    // The player's own file: when it cannot be read the game still starts, on the defaults.
    if (auto err = engine.settings().load(o.settings)) {
      std::fprintf(stderr, "settings: %s; using the defaults\n", err->message().c_str());
      return true;
    }
    eng::configureReadLimits(engine.settings());
  }
  return true;
}

void printResult(eng::Engine& engine, int64_t frames) {
  auto& r = engine.runReport();
  std::printf("scene=%s frames=%lld objects=%d outcome=%s coins=%d content_errors=%d\n",
              engine.scenes().activeSceneName().c_str(), static_cast<long long>(frames),
              engine.objectCount(), r.outcome.c_str(), r.coins, engine.contentErrors());
  std::fflush(stdout);
}

// The developers' wipes; nothing else runs.
int clearCache(const std::string& what) {
  if (what == "pref") {
    CacheClear::ClearPref();
  } else if (what == "remote") {
    CacheClear::ClearCachesLevelData();
  } else if (what == "level") {
    CacheClear::ClearLevelPref();
  } else {
    std::fprintf(stderr, "--clear-cache: \"%s\" is none of pref, remote, level\n", what.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

bool parseSize(const std::string& text, int& width, int& height, std::string* error) {
  constexpr int kMin = 16, kMax = 8192;
  auto number = [](std::string_view digits, int& out) {
    if (digits.empty() || digits.size() > 5) return false;
    int v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    out = v;
    return true;
  };
  std::string_view t = text;
  size_t x = t.find_first_of("xX");
  int w = 0, h = 0;
  if (x == std::string_view::npos || !number(t.substr(0, x), w) || !number(t.substr(x + 1), h)) {
    if (error) *error = "expected WxH in pixels (e.g. 1080x2400), got \"" + text + "\"";
    return false;
  }
  if (w < kMin || h < kMin || w > kMax || h > kMax) {
    if (error)
      *error = "\"" + text + "\": each side must be from " + std::to_string(kMin) + " to " +
               std::to_string(kMax) + " pixels";
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool parseClock(const std::string& text, int64_t& utcMillis, std::string* error) {
  // "2026-03-06T20:30": every character is a digit except the fixed separators.
  const std::string shape = "dddd-dd-ddTdd:dd";
  bool ok = text.size() == shape.size();
  for (size_t i = 0; ok && i < shape.size(); ++i)
    ok = shape[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == shape[i];
  std::optional<eng::CivilDate> date;
  int hour = 0, minute = 0;
  if (ok) {
    date = eng::parseYyyyMmDd(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2));
    hour = std::stoi(text.substr(11, 2));
    minute = std::stoi(text.substr(14, 2));
    ok = date && hour < 24 && minute < 60;
  }
  if (!ok) {
    if (error) *error = "expected yyyy-MM-ddTHH:mm (e.g. 2026-03-06T20:30), got \"" + text + "\"";
    return false;
  }
  eng::LocalDateTime t;
  t.year = date->year, t.month = date->month, t.day = date->day, t.hour = hour, t.minute = minute;
  utcMillis = eng::millisFromDateTime(t) - kClockOffsetMinutes * 60'000LL;
  return true;
}

int run(const Options& given) {
  Options o = given;
  TouchScript script;
  if (!o.script.empty()) {
    std::string error;
    if (!readTouchScript(o.script, script, &error)) {
      std::fprintf(stderr, "--script: %s\n", error.c_str());
      return 2;
    }
    // The recording's frame time: a replay steps exactly as the recorded run did.
    o.dt = script.dt;
  }
  eng::Engine engine;
  engine.setHeadless(o.headless);
  fs::path assets = assetsRoot(o);
  if (!fs::is_directory(assets)) {
    std::fprintf(stderr, "assets directory not found: %s\n", assets.c_str());
    return 2;
  }
  if (!loadSettings(engine, assets, o)) return 2;
  std::unique_ptr<eng::ScopedClockOverride> clock;
  if (!o.clock.empty()) {
    int64_t utc = 0;
    std::string error;
    if (!parseClock(o.clock, utc, &error)) {
      std::fprintf(stderr, "--clock: %s\n", error.c_str());
      return 2;
    }
    clock = std::make_unique<eng::ScopedClockOverride>(utc, kClockOffsetMinutes);
  }
  // "yes" for machines whose only interface is loopback (containers, CI) that still reach a
  // local server; "no" to see the game without a network.
  if (std::string r = engine.settings().getString("net.reachable"); r == "yes" || r == "no")
    eng::Network::setReachableOverride(r == "yes");

  fs::path data = eng::resolveDataDirectory(o.dataDir, engine.settings());
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) {
    std::fprintf(stderr, "data directory %s: %s\n", data.c_str(), ec.message().c_str());
    return 2;
  }
  engine.setDataDir(data);
  // The player's stored settings, reached process-wide by the game's data store; it stays
  // installed until the process ends, so the last hooks of a closing scene still reach it.
  std::shared_ptr<eng::StoredSettings> stored =
      eng::StoredSettings::open(data / eng::StoredSettings::kFileName);
  eng::StoredSettings::setCurrent(stored);
  if (!o.clearCache.empty()) return clearCache(o.clearCache);
  for (const auto& assignment : o.prefs) {
    std::string error;
    if (!stored->assign(assignment, &error)) {
      std::fprintf(stderr, "--pref: %s\n", error.c_str());
      return 2;
    }
  }
  // Headless runs, recordings and replays are exact: the same seed every time.
  if (o.headless || !o.record.empty() || !o.script.empty()) eng::Random::seed(20260101u);

  Modules modules;
  if (!installModules(engine, assets, o, modules)) return 2;

  if (o.hint) GameController::showHintObj = true;
  if (!engine.scenes().loadSceneNow(o.scene)) {
    printResult(engine, 0);
    return 2;
  }
  if (!o.dialog.empty()) {
    // One frame first, so the scene's controllers have started before the dialog opens.
    engine.step(eng::secondsToTicks(o.dt));
    std::string error;
    if (!openDialog(engine, o.dialog, &error)) {
      std::fprintf(stderr, "--dialog: %s\n", error.c_str());
      return 2;
    }
  }

  scheduleTouches(engine, script);
  if (!o.record.empty()) recordTouches(engine);

  // A replayed attempt ends with its first win or fail (the frame it happens in included).
  const bool stopAtOutcome = !o.script.empty();
  int64_t ran = 0;
  if (o.headless) {
    int frames = o.frames >= 0 ? o.frames : kDefaultHeadlessFrames;
    ran = runFixedSteps(engine, o.dt, frames, nullptr, stopAtOutcome, o.paced);
  } else if (!o.record.empty() || !o.script.empty()) {
    // Recorded and replayed play steps the fixed frame time, so it replays headless exactly.
    ran = runFixedSteps(engine, o.dt, o.frames, modules.window.get(), stopAtOutcome);
  } else {
    ran = runWindowed(engine, o, modules);
  }
  // Screenshots after the end: the win or fail screen as it comes up. Not counted in frames.
  for (int i = 0; i < o.hold; ++i) engine.step(eng::secondsToTicks(o.dt));
  if (!o.record.empty()) {
    std::string error;
    if (!writeTouchScript(o.record, recordedTouches(engine, o.dt), &error))
      std::fprintf(stderr, "--record: %s\n", error.c_str());
  }
  if (!o.screenshot.empty() && !writeScreenshot(engine, modules, o.screenshot)) {
    std::fprintf(stderr, "screenshot: could not write %s\n", o.screenshot.c_str());
  }
  printResult(engine, ran);
  return engine.contentErrors() > 0 ? 2 : 0;
}

}  // namespace app

// Proves every shipped level can be won, and won only by its idea. Each scene with a recorded
// solution (assets/solutions/<scene>.json), and every "Level" scene, is played headless from a
// fresh data directory holding what a player who reached the scene's place in the default
// order has stored, and checked by its kind:
//   1. the solution wins, and an attempt with no touches does not;
//   2. tapping one lock alone, at frames 30, 60, 120, 240 and 480, does not win (a solution
//      that declares "timing": true may win at most half of those taps);
//   3. the solution is playable by hand: no touch before frame 30, no drag faster than 4000
//      layout pixels a second, no press under the tool bar, the top bar or a banner strip
//      unless it is on a button;
//   4. the scene is in the default order, or is one of the extra levels;
//   5. its replay hint (the controller's hintObj, prefab Level/Hint) shows the solution's
//      first gesture on the play area, is hidden at a plain start, takes no touch, and with it
//      shown (as after the fail screen's replay) the solution wins on the same frame;
//   6. at its first frame, on the screen it is played at, what the player must read is on
//      screen, clear of the buttons and of the resting hand, no coin is drawn into another piece,
//      and the scenery reaches the screen's bottom (tools/levelcheck/layout.h);
//   7. every hold of the solution (a press released where it was made, 30 frames or more
//      later: a shrink or a freeze) cut short to 30 %, 35 % ... 95 % of its length, the rest
//      of the solution moved up by as much, still ends in a win or a death: a piece half done
//      never leaves the hero stuck.
// Levels of the order and the extra levels are held to all seven; bonus scenes ("Bonus...")
// to 1, 3, 5 and 6; recorded-video scenes ("ForVideo...", where a win means the scene asked for
// the next) to 1 and 3. Limits are frames, never wall-clock time. --hints writes each level's
// hint from its solution instead of checking (after a solution is recorded again).
// --size WxH plays on a screen of that shape (default 1080x1920): touches land as they would
// have at 9:16, on the level's 9:16 area or on the button they pressed there.
//   levelcheck [--assets DIR] [--frames N] [--jobs N] [--taps F,F,...] [--size WxH]
//              [--sheet FILE] [--hints] [SCENE...]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/platform/guarded_read.h"
#include "game/level_play/hand_manager.h"
#include "game/startup/remote_config.h"
#include "tools/levelcheck/attempt.h"
#include "tools/levelcheck/sheet.h"

namespace fs = std::filesystem;
using levelcheck::Attempt;
using levelcheck::AttemptResult;

namespace {

// Where a scene outside the default order is played: past its end, with every tool.
constexpr int kOutsideOrder = 52;
// Past the order's end the stored index keeps counting and the scenes repeat from its start,
// with every tool unlocked and no tutorial: the first levels are played there too.
constexpr int kReplayedLevels = 5;
const std::vector<int> kTapFrames = {30, 60, 120, 240, 480};
// Holds shorter than this are taps; a cut hold keeps these twentieths of its length.
constexpr int64_t kShortestHold = 30;
constexpr int kCutFirst = 6, kCutLast = 19;
constexpr int kFirstTouchFrame = 30;
constexpr double kFastestDrag = 4000;  // layout pixels per second
// Shipped although no default order names them: a remote order may.
const std::set<std::string> kExtraLevels = {"Level14", "Level49"};

enum class Kind { Order, Extra, Bonus, Video, Unlisted };

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

bool isLevelName(const std::string& s) {
  return s.size() > 5 && startsWith(s, "Level") &&
         std::all_of(s.begin() + 5, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int orderIndex(const std::string& scene) {
  const auto& order = RemoteConfig::defaultLevelOrder();
  for (size_t i = 0; i < order.size(); ++i)
    if (scene == "Level" + std::to_string(order[i])) return static_cast<int>(i);
  return kOutsideOrder;
}

Kind kindOf(const std::string& scene) {
  if (startsWith(scene, "Bonus")) return Kind::Bonus;
  if (startsWith(scene, "ForVideo")) return Kind::Video;
  if (orderIndex(scene) != kOutsideOrder) return Kind::Order;
  if (kExtraLevels.count(scene)) return Kind::Extra;
  return Kind::Unlisted;
}

std::string place(const std::string& scene) {
  switch (kindOf(scene)) {
    case Kind::Order: {
      char b[32];
      std::snprintf(b, sizeof b, "index %2d", orderIndex(scene));
      return b;
    }
    case Kind::Extra:
      return "extra";
    case Kind::Bonus:
      return "bonus";
    case Kind::Video:
      return "video";
    case Kind::Unlisted:
      return "unlisted";
  }
  return "";
}

// The stored values of a player who reached `index`: the level and every unlock below it.
std::vector<std::string> prefsFor(int index) {
  std::vector<std::string> p = {"current_level=" + std::to_string(index)};
  if (index > HandManager::hand_scale_unlock_level) p.push_back("handScaleUnlocked=1");
  if (index > HandManager::hand_ice_unlock_level) p.push_back("handIceUnlocked=1");
  if (index > HandManager::hand_draw_unlock_level) p.push_back("handDrawUnlocked=1");
  return p;
}

struct Solution {
  bool present = false;
  std::string error;
  app::TouchScript script;
  bool timing = false;
};

Solution readSolution(const fs::path& file) {
  Solution s;
  if (!fs::exists(file)) return s;
  s.present = true;
  if (!app::readTouchScript(file.string(), s.script, &s.error)) return s;
  nlohmann::json doc;
  if (eng::readJsonFile(file, eng::InputKind::TouchScript, doc)) return s;  // read above
  if (doc.is_object() && doc.contains("timing")) {
    if (doc["timing"].is_boolean())
      s.timing = doc["timing"].get<bool>();
    else
      s.error = file.string() + ": field 'timing': value " + eng::boundedDump(doc["timing"]) +
                ": expected true or false";
  }
  return s;
}

// Rule 3 over the script and where its presses landed in the solution's own run.
std::vector<std::string> playProblems(const app::TouchScript& script,
                                      const std::vector<levelcheck::PressInfo>& presses,
                                      double* fastest) {
  std::vector<std::string> out;
  char b[256];
  *fastest = 0;
  for (const auto& e : script.entries) {
    if (e.kind != eng::ScheduledInput::Kind::Pointer) continue;
    if (e.frame < kFirstTouchFrame) {
      std::snprintf(b, sizeof b, "the first touch comes at frame %lld, before frame %d",
                    static_cast<long long>(e.frame), kFirstTouchFrame);
      out.push_back(b);
    }
    break;
  }
  struct Last {
    int64_t frame;
    eng::Vec2 at;
  };
  std::map<int, Last> down;
  bool reportedDrag = false;
  for (const auto& e : script.entries) {
    if (e.kind != eng::ScheduledInput::Kind::Pointer) continue;
    const auto& p = e.pointer;
    if (p.type == eng::PointerEvent::Type::Press) {
      down[p.pointerId] = {e.frame, p.position};
      continue;
    }
    auto it = down.find(p.pointerId);
    if (it == down.end()) continue;
    const double dist = std::hypot(p.position.x - it->second.at.x, p.position.y - it->second.at.y);
    const double secs = static_cast<double>(e.frame - it->second.frame) * script.dt;
    const double speed = dist == 0 ? 0 : secs <= 0 ? INFINITY : dist / secs;
    *fastest = std::max(*fastest, speed);
    if (speed > kFastestDrag && !reportedDrag) {
      std::snprintf(b, sizeof b,
                    "the touch at frame %lld moves %.0f px in %lld frame(s): faster than %.0f "
                    "px/s",
                    static_cast<long long>(e.frame), dist,
                    static_cast<long long>(e.frame - it->second.frame), kFastestDrag);
      out.push_back(b);
      reportedDrag = true;
    }
    if (p.type == eng::PointerEvent::Type::Release)
      down.erase(it);
    else
      it->second = {e.frame, p.position};
  }
  for (const auto& p : presses) {
    if (p.zone.empty() || p.onButton) continue;
    std::snprintf(b, sizeof b,
                  "the press at frame %lld (%.0f, %.0f) lies under '%s', not on a button",
                  static_cast<long long>(p.frame), p.at.x, p.at.y, p.zone.c_str());
    out.push_back(b);
  }
  return out;
}

std::string outcomeLine(const AttemptResult& r) {
  return r.outcome + " after " + std::to_string(r.frames) + " frames";
}

// A failed attempt's own report: its error and the last lines of its log.
std::string attemptError(const AttemptResult& r) {
  std::string s = r.error.empty() ? "it did not finish" : r.error;
  if (r.contentErrors > 0) s += "; " + std::to_string(r.contentErrors) + " content error(s)";
  std::string log = r.log;
  if (log.size() > 600) log = "..." + log.substr(log.size() - 600);
  if (!log.empty()) s += "\n" + log;
  return s;
}

bool usable(const AttemptResult& r) {
  return r.ran && r.error.empty() && r.contentErrors == 0;
}

bool hasHint(Kind k) {
  return k == Kind::Order || k == Kind::Extra || k == Kind::Bonus;
}

std::string describeHint(const levelcheck::HintShape& h) {
  char b[160];
  const eng::Vec3 a = h.points.empty() ? eng::Vec3{} : h.points.front();
  const eng::Vec3 z = h.points.empty() ? eng::Vec3{} : h.points.back();
  if (h.gesture == "drag")
    std::snprintf(b, sizeof b, "drag with %s from (%.2f, %.2f) to (%.2f, %.2f), %zu points",
                  h.tool.c_str(), a.x, a.y, z.x, z.y, h.points.size());
  else
    std::snprintf(b, sizeof b, "%s with %s at (%.2f, %.2f)", h.gesture.c_str(), h.tool.c_str(), a.x,
                  a.y);
  if (h.pressAt > 0) {
    const size_t n = std::strlen(b);
    std::snprintf(b + n, sizeof b - n, " after %.2f s", h.pressAt);
  }
  return b;
}

// Rule 5 over the solution's run.
std::vector<std::string> hintProblems(const std::string& scene, const AttemptResult& r) {
  std::vector<std::string> out;
  const std::string fix = "; run levelcheck --hints " + scene;
  if (!r.hasHintObj) return {"the level has no hint object (the controller's hintObj)" + fix};
  if (!r.hintTouchable.empty())
    out.push_back("the hint holds " + r.hintTouchable + ", which takes touches or stops rays");
  if (r.hintShownAtStart) out.push_back("the hint shows at a plain start");
  if (!r.wantedHint) {
    out.push_back("the solution makes no gesture on the play area for the hint to show");
  } else if (!r.sceneHint) {
    out.push_back("the hint object carries no HintGesture" + fix);
  } else if (std::string d = levelcheck::hintDifference(*r.wantedHint, *r.sceneHint, 0.02f);
             !d.empty()) {
    out.push_back("the hint is not the solution's first gesture: " + d + fix);
  }
  return out;
}

int usage(const char* argv0) {
  std::fprintf(stderr,
               "usage: %s [--assets DIR] [--frames N] [--jobs N] [--taps F,F,...] [--size WxH] "
               "[--sheet FILE] [--hints] [SCENE...]\n",
               argv0);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets = LEVELCHECK_ASSETS;
  int frames = 3600;
  int jobs = 2;
  std::vector<int> tapFrames = kTapFrames;
  std::string sheet;  // draw a contact sheet instead of checking
  int width = 0, height = 0;
  bool writeHints = false;
  std::vector<std::string> scenes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--hints") {
      writeHints = true;
    } else if ((a == "--assets" || a == "--frames" || a == "--jobs" || a == "--taps" ||
                a == "--sheet" || a == "--size") &&
               i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "--size") {
        std::string error;
        if (!app::parseSize(v, width, height, &error)) {
          std::fprintf(stderr, "levelcheck: --size: %s\n", error.c_str());
          return 2;
        }
      }
      if (a == "--assets") assets = v;
      if (a == "--frames") frames = std::atoi(v.c_str());
      if (a == "--jobs") jobs = std::atoi(v.c_str());
      if (a == "--sheet") sheet = v;
      if (a == "--taps") {
        // Other tap frames, to see where a timing level's window lies.
        tapFrames.clear();
        std::stringstream list(v);
        for (std::string f; std::getline(list, f, ',');)
          if (std::atoi(f.c_str()) > 0) tapFrames.push_back(std::atoi(f.c_str()));
      }
    } else if (!a.empty() && a[0] == '-') {
      return usage(argv[0]);
    } else {
      scenes.push_back(a);
    }
  }
  if (frames <= 0) {
    std::fprintf(stderr, "levelcheck: --frames must be positive, got %d\n", frames);
    return 2;
  }
  if (jobs <= 0) {
    std::fprintf(stderr, "levelcheck: --jobs must be positive, got %d\n", jobs);
    return 2;
  }
  if (!fs::is_directory(assets / "scenes")) {
    std::fprintf(stderr, "levelcheck: no scenes directory in %s\n", assets.c_str());
    return 2;
  }
  if (scenes.empty()) {
    // Every scene with a solution, and every level scene (one without a solution fails).
    std::set<std::string> found;
    for (auto& e : fs::directory_iterator(assets / "scenes")) {
      std::string stem = e.path().stem().string();
      if (e.path().extension() == ".json" &&
          (isLevelName(stem) || fs::exists(assets / "solutions" / (stem + ".json"))))
        found.insert(stem);
    }
    if (fs::is_directory(assets / "solutions"))
      for (auto& e : fs::directory_iterator(assets / "solutions"))
        if (e.path().extension() == ".json" && e.path().stem().extension() != ".again")
          found.insert(e.path().stem().string());
    scenes.assign(found.begin(), found.end());
    std::stable_sort(scenes.begin(), scenes.end(), [](const std::string& a, const std::string& b) {
      return orderIndex(a) < orderIndex(b);
    });
  }
  if (scenes.empty()) {
    std::fprintf(stderr, "levelcheck: no level scenes in %s\n", (assets / "scenes").c_str());
    return 1;
  }

  std::string tmpl = (fs::temp_directory_path() / "levelcheck-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("levelcheck: temporary directory");
    return 1;
  }
  const fs::path tmp = tmpl;

  if (!sheet.empty()) {
    std::vector<levelcheck::SheetEntry> entries;
    for (const auto& scene : scenes) entries.push_back({scene, scene, prefsFor(orderIndex(scene))});
    std::string error;
    const bool ok = levelcheck::writeSheet(entries, assets, tmp, jobs, sheet, &error);
    fs::remove_all(tmp);
    if (!ok) {
      std::fprintf(stderr, "levelcheck: --sheet %s: %s\n", sheet.c_str(), error.c_str());
      return 1;
    }
    std::printf("levelcheck: %zu scene(s) drawn into %s\n", entries.size(), sheet.c_str());
    return 0;
  }

  if (writeHints) {
    // Each level's solution, played once; its first gesture becomes the scene's hint.
    std::vector<Attempt> runs;
    std::vector<std::string> of;
    for (const auto& scene : scenes) {
      if (!hasHint(kindOf(scene))) continue;
      Solution sol = readSolution(assets / "solutions" / (scene + ".json"));
      if (!sol.present || !sol.error.empty()) {
        std::printf("%-8s no usable solution: %s\n", scene.c_str(),
                    sol.present ? sol.error.c_str() : "none");
        continue;
      }
      Attempt a;
      a.scene = scene;
      a.assets = assets;
      a.prefs = prefsFor(orderIndex(scene));
      a.frames = frames;
      a.width = width;
      a.height = height;
      a.dir = tmp / (scene + "-hint");
      a.script = sol.script;
      a.timedHint = sol.timing;
      runs.push_back(a);
      of.push_back(scene);
    }
    std::vector<AttemptResult> results = levelcheck::runAttempts(runs, jobs);
    int failed = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
      const AttemptResult& r = results[k];
      std::string error;
      if (!usable(r)) {
        error = attemptError(r);
      } else if (!r.wantedHint) {
        error = "the solution makes no gesture on the play area";
      } else if (!levelcheck::writeHintIntoScene(assets / "scenes" / (of[k] + ".json"),
                                                 *r.wantedHint, &error)) {
      } else {
        std::printf("%-8s hint: %s\n", of[k].c_str(), describeHint(*r.wantedHint).c_str());
        continue;
      }
      std::printf("%-8s FAIL  no hint written: %s\n", of[k].c_str(), error.c_str());
      ++failed;
    }
    fs::remove_all(tmp);
    return failed ? 1 : 0;
  }

  struct Level {
    std::string name;
    std::string key;    // names the attempts' directories
    std::string label;  // where it is played
    Kind kind;
    Solution solution;
    Attempt base;
    std::vector<std::string> problems;
    std::vector<std::string> lines;
  };
  std::vector<Level> levels;
  for (const auto& scene : scenes) {
    Level l;
    l.name = scene;
    l.kind = kindOf(scene);
    l.solution = readSolution(assets / "solutions" / (scene + ".json"));
    l.base.scene = scene;
    l.base.assets = assets;
    l.base.prefs = prefsFor(orderIndex(scene));
    l.base.frames = frames;
    l.base.width = width;
    l.base.height = height;
    if (!fs::exists(assets / "scenes" / (scene + ".json")))
      l.problems.push_back("rule 1: no scene " + (assets / "scenes" / (scene + ".json")).string());
    if (l.kind == Kind::Unlisted)
      l.problems.push_back("rule 4: the scene is neither in the default order nor an extra level");
    l.key = scene;
    l.label = place(scene);
    const int index = orderIndex(scene);
    const bool replayed = l.kind == Kind::Order && index < kReplayedLevels;
    levels.push_back(l);
    if (replayed) {
      // A solution that relies on a tool switching in by itself at its unlock index has its
      // own for the second round: <scene>.again.json.
      Level again = l;
      const int at = kOutsideOrder + index;
      again.key = scene + "-again";
      char b[32];
      std::snprintf(b, sizeof b, "index %2d", at);
      again.label = b;
      again.base.prefs = prefsFor(at);
      const fs::path own = assets / "solutions" / (scene + ".again.json");
      if (fs::exists(own)) again.solution = readSolution(own);
      levels.push_back(std::move(again));
    }
  }

  // The solution and the idle attempt of every level.
  std::vector<Attempt> first;
  std::vector<std::pair<size_t, bool>> firstOf;     // level, is the solution's
  std::map<size_t, size_t> solutionRun, hintedRun;  // level -> its run in `first`
  std::set<size_t> hintedRuns;
  for (size_t i = 0; i < levels.size(); ++i) {
    Level& l = levels[i];
    if (!l.problems.empty() && !fs::exists(assets / "scenes" / (l.name + ".json"))) continue;
    if (!l.solution.present) {
      l.problems.push_back("rule 1: no solution " +
                           (assets / "solutions" / (l.name + ".json")).string());
    } else if (!l.solution.error.empty()) {
      l.problems.push_back("rule 1: " + l.solution.error);
    } else {
      Attempt s = l.base;
      s.dir = tmp / (l.key + "-solution");
      s.script = l.solution.script;
      s.timedHint = l.solution.timing;
      solutionRun[i] = first.size();
      first.push_back(s);
      firstOf.push_back({i, true});
      if (hasHint(l.kind) && l.key == l.name) {
        // The same touches after a replay from the fail screen: the hint is up.
        Attempt h = s;
        h.dir = tmp / (l.key + "-hinted");
        h.showHint = true;
        hintedRun[i] = first.size();
        first.push_back(h);
        firstOf.push_back({i, true});
      }
    }
    Attempt idle = l.base;
    idle.dir = tmp / (l.key + "-idle");
    first.push_back(idle);
    firstOf.push_back({i, false});
  }
  std::vector<AttemptResult> firstResults = levelcheck::runAttempts(first, jobs);
  for (auto [i, k] : hintedRun) hintedRuns.insert(k);

  std::map<size_t, int> locks;  // level -> locks at its start
  for (size_t k = 0; k < first.size(); ++k) {
    if (hintedRuns.count(k)) continue;
    Level& l = levels[firstOf[k].first];
    const AttemptResult& r = firstResults[k];
    const std::string at = l.name + " ";
    char b[256];
    if (firstOf[k].second) {
      if (!usable(r)) {
        l.problems.push_back("rule 1: the solution run failed: " + attemptError(r));
      } else if (r.outcome != "win") {
        l.problems.push_back("rule 1: the solution does not win: " + outcomeLine(r));
      } else {
        std::snprintf(b, sizeof b, "solution wins at frame %lld", static_cast<long long>(r.frames));
        l.lines.push_back(b);
        double fastest = 0;
        auto play = playProblems(l.solution.script, r.presses, &fastest);
        for (auto& p : play) l.problems.push_back("rule 3: " + p);
        if (play.empty()) {
          std::snprintf(b, sizeof b, "solution playable: fastest drag %.0f px/s", fastest);
          l.lines.push_back(b);
        }
      }
    } else {
      if (!usable(r)) {
        l.problems.push_back("rule 1: the idle run failed: " + attemptError(r));
      } else if (r.outcome == "win") {
        l.problems.push_back("rule 1: doing nothing wins: " + outcomeLine(r));
      } else {
        l.lines.push_back("no touches: " + outcomeLine(r));
        locks[firstOf[k].first] = r.locksAtStart;
      }
      if (usable(r) && hasHint(l.kind)) {
        for (const auto& p : r.layout) l.problems.push_back("rule 6: " + p);
        if (r.layout.empty()) l.lines.push_back("reads at its start on this screen");
      }
    }
  }

  // Rule 5: the replay hint.
  for (auto [i, k] : hintedRun) {
    Level& l = levels[i];
    const AttemptResult& plain = firstResults[solutionRun[i]];
    const AttemptResult& shown = firstResults[k];
    if (!usable(plain) || plain.outcome != "win") continue;  // rule 1 says why
    auto problems = hintProblems(l.name, plain);
    if (plain.hasHintObj && problems.empty()) {
      if (!usable(shown)) {
        problems.push_back("the run with the hint shown failed: " + attemptError(shown));
      } else if (shown.outcome != plain.outcome || shown.frames != plain.frames) {
        problems.push_back("with the hint shown the solution ends " + outcomeLine(shown) +
                           ", without it " + outcomeLine(plain));
      } else if (!shown.hintShownAtStart) {
        problems.push_back("after the fail screen's replay the hint does not show");
      } else if (shown.hintShownAfterPress) {
        problems.push_back("the hint stays up after the first press");
      }
    }
    for (auto& p : problems) l.problems.push_back("rule 5: " + p);
    if (problems.empty() && plain.wantedHint)
      l.lines.push_back("hint: " + describeHint(*plain.wantedHint) + "; same win when shown");
  }

  // Rule 2: one lock tapped alone, early and late.
  std::vector<Attempt> taps;
  std::vector<std::pair<size_t, std::pair<int, int>>> tapOf;  // level, (lock, frame)
  for (auto [i, n] : locks) {
    Level& l = levels[i];
    if (l.kind != Kind::Order && l.kind != Kind::Extra && l.kind != Kind::Unlisted) continue;
    if (n == 0) {
      l.problems.push_back("rule 2: the level has no lock, so the hero never waits");
      continue;
    }
    for (int lock = 0; lock < n; ++lock)
      for (int f : tapFrames) {
        if (f + 3 >= frames) continue;
        Attempt s = l.base;
        s.dir = tmp / (l.key + "-tap" + std::to_string(lock) + "-" + std::to_string(f));
        s.tapLock = lock;
        s.tapFrame = f;
        taps.push_back(s);
        tapOf.push_back({i, {lock, f}});
      }
  }
  std::vector<AttemptResult> tapResults = levelcheck::runAttempts(taps, jobs);
  std::map<size_t, std::pair<int, int>> tapWins;  // level -> (wins, tries)
  std::map<size_t, int> tapFails;
  std::map<size_t, std::vector<std::string>> missed;
  for (size_t k = 0; k < taps.size(); ++k) {
    const size_t i = tapOf[k].first;
    const auto [lock, f] = tapOf[k].second;
    const AttemptResult& r = tapResults[k];
    Level& l = levels[i];
    auto& [wins, tries] = tapWins[i];
    if (!usable(r)) {
      l.problems.push_back("rule 2: the tap run failed: " + attemptError(r));
      continue;
    }
    ++tries;
    if (!r.tapRemovedLock)
      missed[i].push_back("lock " + std::to_string(lock + 1) + " at " + std::to_string(f));
    if (r.outcome == "fail") ++tapFails[i];
    if (r.outcome == "win") {
      ++wins;
      if (!l.solution.timing)
        l.problems.push_back("rule 2: tapping lock " + std::to_string(lock + 1) +
                             " alone at frame " + std::to_string(f) + " wins");
    }
  }
  for (auto& [i, wt] : tapWins) {
    Level& l = levels[i];
    const auto [wins, tries] = wt;
    char b[256];
    if (l.solution.timing && wins * 2 > tries) {
      std::snprintf(b, sizeof b,
                    "rule 2: a timing level, yet %d of %d lone lock taps win (at most half may)",
                    wins, tries);
      l.problems.push_back(b);
    }
    std::snprintf(b, sizeof b, "lone lock taps: %d of %d win, %d lose by a death%s", wins, tries,
                  tapFails[i], l.solution.timing ? " (timing level)" : "");
    l.lines.push_back(b);
    if (!missed[i].empty()) {
      std::string s = "taps that leave the lock in place:";
      for (auto& m : missed[i]) s += " " + m;
      l.lines.push_back(s);
    }
  }

  // Rule 7: every hold of the solution cut short.
  std::vector<Attempt> cuts;
  struct Cut {
    size_t level;
    int64_t press, kept;  // frames
  };
  std::vector<Cut> cutOf;
  for (size_t i = 0; i < levels.size(); ++i) {
    Level& l = levels[i];
    if (l.kind != Kind::Order && l.kind != Kind::Extra) continue;
    if (!l.solution.present || !l.solution.error.empty()) continue;
    const auto& entries = l.solution.script.entries;
    for (size_t k = 0; k + 1 < entries.size(); ++k) {
      const eng::ScheduledInput& press = entries[k];
      const eng::ScheduledInput& release = entries[k + 1];
      if (press.kind != eng::ScheduledInput::Kind::Pointer ||
          release.kind != eng::ScheduledInput::Kind::Pointer ||
          press.pointer.type != eng::PointerEvent::Type::Press ||
          release.pointer.type != eng::PointerEvent::Type::Release ||
          press.pointer.position.x != release.pointer.position.x ||
          press.pointer.position.y != release.pointer.position.y)
        continue;
      const int64_t length = release.frame - press.frame;
      if (length < kShortestHold) continue;
      for (int twentieths = kCutFirst; twentieths <= kCutLast; ++twentieths) {
        const int64_t kept = std::max<int64_t>(1, length * twentieths / 20);
        Attempt a = l.base;
        a.script = l.solution.script;
        for (size_t j = k + 1; j < a.script.entries.size(); ++j)
          a.script.entries[j].frame -= length - kept;
        a.dir = tmp / (l.key + "-cut" + std::to_string(k) + "-" + std::to_string(twentieths));
        cuts.push_back(std::move(a));
        cutOf.push_back({i, press.frame, kept});
      }
    }
  }
  std::vector<AttemptResult> cutResults = levelcheck::runAttempts(cuts, jobs);
  for (size_t k = 0; k < cuts.size(); ++k) {
    const Cut& cut = cutOf[k];
    Level& l = levels[cut.level];
    const AttemptResult& r = cutResults[k];
    if (!usable(r)) {
      l.problems.push_back("rule 7: the cut hold's run failed: " + attemptError(r));
    } else if (r.outcome == "none") {
      l.problems.push_back("rule 7: the hold at frame " + std::to_string(cut.press) + " cut to " +
                           std::to_string(cut.kept) + " frames leaves the hero stuck after " +
                           std::to_string(r.frames) + " frames (neither a win nor a death)");
    }
  }

  int failures = 0;
  for (const Level& l : levels) {
    for (const auto& line : l.lines)
      std::printf("%-8s %s  %s\n", l.name.c_str(), l.label.c_str(), line.c_str());
    const std::string where = l.key == l.name ? "" : " (at " + l.label + ")";
    for (const auto& p : l.problems)
      std::printf("%-8s FAIL  %s%s\n", l.name.c_str(), p.c_str(), where.c_str());
    if (!l.problems.empty()) ++failures;
  }
  fs::remove_all(tmp);
  std::printf("levelcheck: %zu level(s), %d failing\n", levels.size(), failures);
  return failures ? 1 : 0;
}

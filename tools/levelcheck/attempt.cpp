#include "tools/levelcheck/attempt.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/modules.h"
#include "app/replay.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/platform/guarded_read.h"
#include "engine/platform/input.h"
#include "engine/platform/settings.h"
#include "engine/platform/stored_settings.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/actors/lock.h"
#include "game/data/pref_manager.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/hand_manager.h"
#include "game/level_play/hint_gesture.h"
#include "tools/levelcheck/layout.h"

namespace levelcheck {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The bars and strips a press may reach only on a button: the tool bar, the top buttons'
// bar and any banner strip.
bool isReservedZone(const std::string& name) {
  // rfind with position 0 is a starts-with test: "BannerTop" would match, "TopBanner" would not.
  return name == "handGroup" || name == "Top" || name.rfind("Banner", 0) == 0;
}

// A bar's reach: its own rectangle and those of the active elements it holds (a row of
// buttons may hang below the bar itself).
bool inReach(eng::RectTransform& bar, eng::Vec2 p) {
  if (bar.worldRect().contains(p)) return true;
  for (auto* rt : bar.gameObject().getComponentsInChildren<eng::RectTransform>())
    if (rt->worldRect().contains(p)) return true;
  return false;
}

// Must be called before the step that delivers the press, so that it sees the layout the press
// will meet. The result keeps the layout position, while the hit tests use the screen position.
// Zone and button are found independently, so a press can have both; of several matching zones the
// first one found is kept.
PressInfo locate(eng::Engine& engine, int64_t frame, eng::Vec2 layoutPos) {
  PressInfo p;
  p.frame = frame;
  p.at = layoutPos;
  // Where the replay will put it: the same placement, on the screen as it stands now.
  const eng::Vec2 screenPos = app::touchPlacement(engine, layoutPos).place(layoutPos);
  for (auto* rt : engine.findObjectsOfType<eng::RectTransform>()) {
    const std::string& name = rt->gameObject().name();
    if (p.zone.empty() && isReservedZone(name) && inReach(*rt, screenPos)) p.zone = name;
  }
  for (auto* b : engine.findObjectsOfType<eng::Button>()) {
    auto* rt = b->getComponent<eng::RectTransform>();
    if (rt && b->isActiveAndEnabled() && b->interactable() && rt->worldRect().contains(screenPos))
      p.onButton = true;
  }
  return p;
}

int lockCount(eng::Engine& engine) {
  return static_cast<int>(engine.findObjectsOfType<Lock>().size());
}

// The sheet names each tile in the level's own caption.
void label(eng::Engine& engine, const std::string& text) {
  for (auto* t : engine.findObjectsOfType<eng::Text>())
    if (t->gameObject().name() == "Caption") t->setText(text);
}

// The last frame, shrunk by whole pixels' averages, as raw RGBA after an 8-byte size.
bool writeTile(eng::Engine&, app::Modules& modules, const Attempt& attempt) {
  // Needs a renderer that keeps its frames, which play requests through the screenshot option.
  if (!modules.renderer) return false;
  const eng::FrameImage& f = modules.renderer->lastFrame();
  const int k = std::max(1, attempt.tileScale);
  // Integer division drops incomplete blocks at the edge: a frame 1280 wide at scale 3 gives 426
  // columns, and the last 2 pixels of each row are left out.
  const int w = f.width / k, h = f.height / k;
  // Makes sure the buffer covers the full frame before the loops below index into it.
  if (w <= 0 || h <= 0 || f.rgba.size() < static_cast<size_t>(f.width) * f.height * 4) return false;
  std::string bytes;
  bytes.reserve(8 + static_cast<size_t>(w) * h * 4);
  // Writes width and height as 32-bit little-endian numbers, lowest byte first: 320 becomes the
  // bytes 64, 1, 0, 0. readTile reads them back the same way.
  for (int v : {w, h})
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((v >> (8 * b)) & 0xff));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        // Sums one channel over a k by k block; the division below rounds down. Alpha is averaged
        // like the colours.
        int sum = 0;
        for (int dy = 0; dy < k; ++dy)
          for (int dx = 0; dx < k; ++dx)
            sum += f.rgba[(static_cast<size_t>(y * k + dy) * f.width + (x * k + dx)) * 4 + c];
        bytes.push_back(static_cast<char>(sum / (k * k)));
      }
  std::ofstream(attempt.dir / "tile.rgba", std::ios::binary) << bytes;
  return true;
}

// The play-plane points under a gesture's layout positions, as the level's camera sees them.
std::vector<eng::Vec3> onPlayPlane(eng::Engine& engine, const std::vector<eng::Vec2>& layout) {
  // May hold fewer points than the gesture, or none when there is no main camera.
  std::vector<eng::Vec3> out;
  eng::Camera* cam = eng::Camera::main(engine);
  if (!cam) return out;
  // Has to precede layout.front(), which is undefined on an empty vector.
  if (layout.empty()) return out;
  // Placed as the replay places them: by the press, which its drags follow.
  const app::TouchPlacement placement = app::touchPlacement(engine, layout.front());
  for (eng::Vec2 p : layout) {
    eng::Ray ray = cam->screenPointToRay(placement.place(p));
    // A ray almost parallel to the plane z = 0 never usefully meets it, and the division below
    // would blow up. Otherwise the ray is followed until z is 0: from z = -10 with direction z = 1
    // that is 10 units along.
    if (std::fabs(ray.direction.z) < 1e-6f) continue;
    out.push_back(rounded(ray.origin + ray.direction * (-ray.origin.z / ray.direction.z)));
  }
  return out;
}

// Null both when there is no controller and when it has no hint object, so callers need just one
// test.
eng::GameObject* hintObject() {
  GameController* gc = GameController::Instance();
  return gc ? gc->hintObj.get() : nullptr;
}

json sceneHint(eng::GameObject& hint) {
  // Stays JSON null when the object has no HintGesture, so "shape" is present either way.
  json out;
  if (auto* g = hint.getComponent<HintGesture>()) {
    HintShape h;
    // Finds the name by comparing values; without a match the shape keeps its default gesture.
    for (const auto& e : describeEnum(HintGesture::Gesture{}))
      if (e.value == g->gesture) h.gesture = e.name;
    h.tool = HandManager::handTypeName(g->tool);
    h.points = g->points;
    h.pressAt = g->pressAt;
    out = hintToJson(h);
  }
  std::string touchable;
  if (!hint.getComponentsInChildren<eng::Collider>(true).empty())
    touchable = "a collider";
  else if (!hint.getComponentsInChildren<eng::Graphic>(true).empty())
    touchable = "a UI graphic";
  return {{"shape", out}, {"touchable", touchable}};
}

// The child's whole run; returns what the parent reads back.
json play(const Attempt& attempt) {
  json out;
  eng::Engine engine;
  engine.setHeadless(true);
  if (auto err = engine.settings().load(attempt.assets / "settings" / "default.json")) {
    out["error"] = "settings: " + err->message();
    return out;
  }
  const fs::path data = attempt.dir / "data";
  fs::create_directories(data);
  engine.setDataDir(data);
  std::shared_ptr<eng::StoredSettings> stored =
      eng::StoredSettings::open(data / eng::StoredSettings::kFileName);
  eng::StoredSettings::setCurrent(stored);
  for (const auto& assignment : attempt.prefs) {
    std::string error;
    if (!stored->assign(assignment, &error)) {
      out["error"] = "pref " + assignment + ": " + error;
      return out;
    }
  }
  // The daily promotion would cover the level on a check's first day.
  PrefManager::setLastPromotionShowTime();
  eng::Random::seed(20260101u);

  app::Modules modules;
  app::Options o;
  o.headless = true;
  o.width = attempt.width;
  o.height = attempt.height;
  if (attempt.tile) o.screenshot = (attempt.dir / "unused.png").string();  // GL, frames kept
  if (!app::installModules(engine, attempt.assets, o, modules)) {
    out["error"] = "the engine's modules could not be installed";
    return out;
  }
  GameController::showHintObj = attempt.showHint;
  if (!engine.scenes().loadSceneNow(attempt.scene)) {
    out["error"] = "scene " + attempt.scene + " does not load";
    return out;
  }
  app::scheduleTouches(engine, attempt.script);
  std::map<int64_t, std::vector<size_t>> pressesAt;  // script entries by frame
  for (size_t i = 0; i < attempt.script.entries.size(); ++i) {
    const auto& e = attempt.script.entries[i];
    if (e.kind == eng::ScheduledInput::Kind::Pointer &&
        e.pointer.type == eng::PointerEvent::Type::Press)
      pressesAt[e.frame].push_back(i);
  }
  int64_t firstPlayPress = -1;  // the frame of the first press on the play area

  auto* input = engine.module<eng::Input>();
  const eng::Ticks dt = eng::secondsToTicks(attempt.script.dt);
  json presses = json::array();
  int locksBeforeTap = -1;
  int64_t n = 0;
  while (n < attempt.frames && !engine.runReport().stop) {
    const int64_t next = engine.time().frameCount() + 1;
    if (auto it = pressesAt.find(next); it != pressesAt.end())
      for (size_t entry : it->second) {
        PressInfo p = locate(engine, next, attempt.script.entries[entry].pointer.position);
        if (p.zone.empty() && firstPlayPress < 0) {
          firstPlayPress = next;
          const ScriptGesture g = gestureAt(attempt.script, entry);
          HintShape want;
          want.gesture = g.kind;
          const GameController* gc = GameController::Instance();
          want.tool =
              HandManager::handTypeName(gc ? gc->currentHandType : HandManager::HandType::MOVE);
          want.points = simplifyPath(onPlayPlane(engine, g.layout), 0.05f);
          if (attempt.timedHint && want.gesture == "tap")
            want.pressAt = static_cast<float>(static_cast<double>(next - 1) * attempt.script.dt);
          out["wantedHint"] = hintToJson(want);
        }
        presses.push_back({{"frame", p.frame},
                           {"x", p.at.x},
                           {"y", p.at.y},
                           {"zone", p.zone},
                           {"onButton", p.onButton}});
      }
    if (attempt.tapLock >= 0 && next == attempt.tapFrame && input) {
      auto locks = engine.findObjectsOfType<Lock>();
      eng::Camera* cam = eng::Camera::main(engine);
      if (attempt.tapLock < static_cast<int>(locks.size()) && cam) {
        eng::Vec3 s = cam->worldToScreenPoint(locks[attempt.tapLock]->transform().position());
        eng::PointerEvent press{eng::PointerEvent::Type::Press, 0, {s.x, s.y}};
        eng::PointerEvent release = press;
        release.type = eng::PointerEvent::Type::Release;
        input->schedule({next, eng::ScheduledInput::Kind::Pointer, press});
        input->schedule({next + 3, eng::ScheduledInput::Kind::Pointer, release});
        locksBeforeTap = static_cast<int>(locks.size());
      }
    }
    if (attempt.tile && n + 1 == attempt.frames) label(engine, attempt.label);
    engine.step(dt);
    ++n;
    if (n == 1) {
      out["locksAtStart"] = lockCount(engine);
      if (eng::GameObject* h = hintObject()) {
        out["hint"] = sceneHint(*h);
        out["hintShownAtStart"] = h->activeSelf();
      }
      out["layout"] = layoutProblems(engine);
    }
    if (next == firstPlayPress)
      if (eng::GameObject* h = hintObject()) out["hintShownAfterPress"] = h->activeSelf();
    if (locksBeforeTap >= 0 && next == attempt.tapFrame + 3)
      out["tapRemovedLock"] = lockCount(engine) < locksBeforeTap;
    if (engine.runReport().outcome != "none") break;
  }
  if (attempt.tile && !writeTile(engine, modules, attempt)) {
    out["error"] = "no frame to draw (GL offscreen unavailable?)";
    return out;
  }
  out["outcome"] = engine.runReport().outcome;
  out["frames"] = n;
  out["contentErrors"] = engine.contentErrors();
  out["presses"] = presses;
  out["ran"] = true;
  return out;
}

std::string readLog(const fs::path& p) {
  std::string text;
  // An unreadable log counts as empty, so it does not stop finish() from reporting the rest.
  if (eng::readInputFile(p, eng::InputKind::Content, text)) return {};
  return text;
}

pid_t start(const Attempt& attempt) {
  fs::remove_all(attempt.dir);
  fs::create_directories(attempt.dir);
  // fork copies unwritten stdio buffers, and text still in them could come out twice, once from
  // each process.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  // The parent leaves here, also with -1 when fork failed, which runAttempts checks for.
  if (pid != 0) return pid;
  // The child: its log goes to a file the parent shows when the attempt goes wrong.
  if (!std::freopen((attempt.dir / "log.txt").c_str(), "w", stderr)) _exit(126);
  json r = play(attempt);
  // The temporary stream closes at the end of this statement and so writes the file out. _exit
  // would not flush it.
  std::ofstream((attempt.dir / "result.json")) << r.dump();
  std::fflush(stderr);
  // Skips the exit-time work (leak report, static destructors) of a process that is a copy.
  _exit(0);
}

AttemptResult finish(const Attempt& attempt, int status) {
  AttemptResult r;
  r.log = readLog(attempt.dir / "log.txt");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.error = WIFSIGNALED(status)
                  ? "the attempt crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                  : "the attempt exited with status " + std::to_string(WEXITSTATUS(status));
    return r;
  }
  json j;
  if (eng::readJsonFile(attempt.dir / "result.json", eng::InputKind::Content, j) ||
      !j.is_object()) {
    r.error = "the attempt left no result";
    return r;
  }
  r.error = j.value("error", "");
  r.ran = j.value("ran", false);
  r.outcome = j.value("outcome", "none");
  r.frames = j.value("frames", int64_t{0});
  r.contentErrors = j.value("contentErrors", 0);
  r.locksAtStart = j.value("locksAtStart", 0);
  r.tapRemovedLock = j.value("tapRemovedLock", false);
  if (j.contains("wantedHint")) r.wantedHint = hintFromJson(j["wantedHint"]);
  if (j.contains("hint")) {
    r.hasHintObj = true;
    r.sceneHint = hintFromJson(j["hint"].value("shape", json()));
    r.hintTouchable = j["hint"].value("touchable", "");
  }
  r.hintShownAtStart = j.value("hintShownAtStart", false);
  r.hintShownAfterPress = j.value("hintShownAfterPress", false);
  for (const auto& p : j.value("layout", json::array()))
    if (p.is_string()) r.layout.push_back(p.get<std::string>());
  for (const auto& p : j.value("presses", json::array())) {
    PressInfo i;
    i.frame = p.value("frame", int64_t{0});
    i.at = {p.value("x", 0.0f), p.value("y", 0.0f)};
    i.zone = p.value("zone", "");
    i.onButton = p.value("onButton", false);
    r.presses.push_back(i);
  }
  return r;
}

}  // namespace

bool readTile(const fs::path& dir, Tile& out) {
  std::string bytes;
  if (eng::readInputFile(dir / "tile.rgba", eng::InputKind::Content, bytes) || bytes.size() < 8)
    return false;
  auto word = [&](size_t at) {
    uint32_t v = 0;
    // The cast to uint8_t comes first because char may be signed: a byte of 200 would otherwise
    // widen to a negative number and set all the higher bits.
    for (int b = 0; b < 4; ++b)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + b])) << (8 * b);
    return static_cast<int>(v);
  };
  out.width = word(0);
  out.height = word(4);
  const size_t n = static_cast<size_t>(out.width) * out.height * 4;
  // The length must match the stated size exactly, so a truncated file is refused. On failure the
  // width and height in out may already be overwritten, so use out only when the result is true.
  if (out.width <= 0 || out.height <= 0 || bytes.size() != 8 + n) return false;
  out.rgba.assign(bytes.begin() + 8, bytes.end());
  return true;
}

AttemptResult runAttempt(const Attempt& attempt) {
  return runAttempts({attempt}, 1).front();
}

// Children may end in any order; running maps each process id to its attempt's index, so
// results[i] always belongs to attempts[i].
std::vector<AttemptResult> runAttempts(const std::vector<Attempt>& attempts, int jobs) {
  std::vector<AttemptResult> results(attempts.size());
  std::map<pid_t, size_t> running;
  size_t next = 0;
  while (next < attempts.size() || !running.empty()) {
    // A jobs value of 0 or less runs one attempt at a time.
    while (next < attempts.size() && static_cast<int>(running.size()) < std::max(1, jobs)) {
      pid_t pid = start(attempts[next]);
      if (pid < 0) {
        results[next].error = "could not start the attempt";
      } else {
        running[pid] = next;
      }
      ++next;
    }
    // Happens when the starts just tried have failed; with no child to wait for, waitpid would
    // only return an error.
    if (running.empty()) continue;
    int status = 0;
    pid_t done = waitpid(-1, &status, 0);
    if (done < 0) break;
    auto it = running.find(done);
    // waitpid(-1) collects any child of this process, including one that was not started here, and
    // such a child is passed over.
    if (it == running.end()) continue;
    results[it->second] = finish(attempts[it->second], status);
    running.erase(it);
  }
  return results;
}

}  // namespace levelcheck

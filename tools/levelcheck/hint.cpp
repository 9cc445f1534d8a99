/*
 * Turns a recorded touch script into a hint and stores or compares that hint. gestureAt classifies
 * one press and returns its path in layout pixels, while simplifyPath, rounded and the rest work
 * on world points, so a path has to be projected between the two. The resulting HintShape is
 * either checked against the scene's own with hintDifference or put into the scene file by
 * writeHintIntoScene. No state is kept between calls.
 */
#include "tools/levelcheck/hint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/platform/guarded_read.h"

namespace levelcheck {
namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Serves both as the object's name and as the controller's reference to it, so the two cannot
// drift apart.
constexpr const char* kHintName = "Hint";
constexpr const char* kHintPrefab = "Level/Hint";

// The clamp makes a point beyond either end measure to that end: from (5, 0) to the segment (0,
// 0)-(2, 0) is 3, not 0. A segment of no length measures to a.
float distanceToSegment(eng::Vec3 p, eng::Vec3 a, eng::Vec3 b) {
  const eng::Vec3 ab = b - a;
  const float len2 = eng::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(eng::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
  return (p - (a + ab * t)).length();
}

// Marks in keep the points strictly between a and b that must stay; the caller has already marked
// both ends. Tolerance must not be negative, or a span with nothing inside would split at a
// without end.
void simplifyInto(const std::vector<eng::Vec3>& path, size_t a, size_t b, float tolerance,
                  std::vector<bool>& keep) {
  float worst = 0;
  size_t at = a;
  for (size_t i = a + 1; i < b; ++i) {
    const float d = distanceToSegment(path[i], path[a], path[b]);
    if (d > worst) worst = d, at = i;
  }
  if (worst <= tolerance) return;
  keep[at] = true;
  simplifyInto(path, a, at, tolerance, keep);
  simplifyInto(path, at, b, tolerance, keep);
}

}  // namespace

// The entry at press is taken to be a press without a check; an index past the end gives an empty
// kind and no positions.
ScriptGesture gestureAt(const app::TouchScript& script, size_t press) {
  ScriptGesture g;
  if (press >= script.entries.size()) return g;
  const auto& first = script.entries[press];
  g.layout.push_back(first.pointer.position);
  int64_t end = first.frame;
  float farthest = 0;
  for (size_t i = press + 1; i < script.entries.size(); ++i) {
    const auto& e = script.entries[i];
    // Other fingers and non-pointer entries may be interleaved with this gesture.
    if (e.kind != eng::ScheduledInput::Kind::Pointer ||
        e.pointer.pointerId != first.pointer.pointerId)
      continue;
    if (e.pointer.type == eng::PointerEvent::Type::Press) break;  // no release recorded
    const eng::Vec2 d = e.pointer.position - first.pointer.position;
    // Distance from the press, not from the last position, so a finger that goes 40 px out and
    // returns still counts as a drag.
    farthest = std::max(farthest, d.length());
    if (!(e.pointer.position == g.layout.back())) g.layout.push_back(e.pointer.position);
    end = e.frame;
    if (e.pointer.type == eng::PointerEvent::Type::Release) break;
  }
  // Distance is tested before time, so a slow drag is never a hold. Without it, a press at frame
  // 100 released at 120 is a hold, at 119 a tap.
  if (farthest >= kDragDistance)
    g.kind = "drag";
  else
    g.kind = end - first.frame >= kHoldFrames ? "hold" : "tap";
  // Jitter below the drag distance is dropped, leaving the press position alone.
  if (g.kind != "drag") g.layout.resize(1);
  return g;
}

std::vector<eng::Vec3> simplifyPath(const std::vector<eng::Vec3>& path, float tolerance) {
  if (path.size() <= 2) return path;
  std::vector<bool> keep(path.size(), false);
  keep.front() = keep.back() = true;
  simplifyInto(path, 0, path.size() - 1, tolerance, keep);
  std::vector<eng::Vec3> out;
  for (size_t i = 0; i < path.size(); ++i)
    if (keep[i]) out.push_back(path[i]);
  return out;
}

eng::Vec3 rounded(eng::Vec3 p) {
  auto r = [](float v) {
    const float x = std::round(v * 100.0f) / 100.0f;
    return x == 0 ? 0.0f : x;  // no "-0.0" in the files
  };
  return {r(p.x), r(p.y), r(p.z)};
}

// Reports the first mismatch only. The counts are compared before the points, which keeps the
// indexing below in range.
std::string hintDifference(const HintShape& want, const HintShape& have, float tolerance) {
  char b[256];
  if (want.gesture != have.gesture)
    return "it shows a " + have.gesture + ", the solution begins with a " + want.gesture;
  if (want.tool != have.tool)
    return "it shows the " + have.tool + " tool, the solution uses " + want.tool;
  if (want.points.size() != have.points.size()) {
    std::snprintf(b, sizeof b, "it has %zu point(s), the solution's gesture %zu",
                  have.points.size(), want.points.size());
    return b;
  }
  if (std::fabs(want.pressAt - have.pressAt) > 0.05f) {
    std::snprintf(b, sizeof b, "it presses at %.2f s, the solution at %.2f s", have.pressAt,
                  want.pressAt);
    return b;
  }
  for (size_t i = 0; i < want.points.size(); ++i) {
    const eng::Vec3 w = want.points[i], h = have.points[i];
    if ((w - h).length() > tolerance) {
      std::snprintf(b, sizeof b, "its point %zu is (%.2f, %.2f), the solution's (%.2f, %.2f)", i,
                    h.x, h.y, w.x, w.y);
      return b;
    }
  }
  return {};
}

json hintToJson(const HintShape& h) {
  json points = json::array();
  for (eng::Vec3 p : h.points) points.push_back({p.x, p.y, p.z});
  return {{"gesture", h.gesture}, {"tool", h.tool}, {"points", points}, {"pressAt", h.pressAt}};
}

// Points that are not arrays of three are skipped, which later shows up as a differing count. A
// tool or pressAt of the wrong type throws.
std::optional<HintShape> hintFromJson(const json& j) {
  if (!j.is_object() || !j.value("gesture", json()).is_string()) return std::nullopt;
  HintShape h;
  h.gesture = j["gesture"].get<std::string>();
  h.tool = j.value("tool", "");
  h.pressAt = j.value("pressAt", 0.0f);
  for (const auto& p : j.value("points", json::array()))
    if (p.is_array() && p.size() == 3)
      h.points.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
  return h;
}

// Every failure writes through error, so it must not be null. The file is opened for writing only
// after all checks and edits, so a rejected scene stays untouched.
bool writeHintIntoScene(const fs::path& scene, const HintShape& hint, std::string* error) {
  std::string text;
  if (auto e = eng::readInputFile(scene, eng::InputKind::Content, text)) {
    *error = e->message();
    return false;
  }
  // The ordered kind keeps the file's key order when it is dumped again.
  ordered_json doc;
  if (auto e = eng::parseJson(text, scene.string(), doc)) {
    *error = e->message();
    return false;
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    *error = scene.string() + ": no 'objects' list";
    return false;
  }
  ordered_json& objects = doc["objects"];
  // Points into the array, so it has to be used before anything is appended, which may move the
  // elements. With several matches the last one wins.
  ordered_json* ui = nullptr;
  for (auto& o : objects)
    if (o.is_object() && o.value("prefab", "") == "Level/LevelUI") ui = &o;
  if (!ui) {
    *error = scene.string() + ": no Level/LevelUI instance to point at the hint";
    return false;
  }
  (*ui)["overrides"]["GameController"]["GameController.hintObj"] = kHintName;

  ordered_json points = ordered_json::array();
  // Hundredths, written as the short decimals they are.
  auto hundredths = [](float v) {
    // Rounded as a double: 0.1f merely widened would be written as 0.10000000149011612.
    const double x = std::round(static_cast<double>(v) * 100.0) / 100.0;
    return x == 0 ? 0.0 : x;
  };
  for (eng::Vec3 p : hint.points)
    points.push_back({hundredths(p.x), hundredths(p.y), hundredths(p.z)});
  ordered_json object = {{"prefab", kHintPrefab},
                         {"name", kHintName},
                         {"active", false},
                         {"overrides",
                          {{".",
                            {{"HintGesture.gesture", hint.gesture},
                             {"HintGesture.tool", hint.tool},
                             {"HintGesture.points", points}}}}}};
  if (hint.pressAt > 0) object["overrides"]["."]["HintGesture.pressAt"] = hundredths(hint.pressAt);
  // Replaced where it stands, or added last, so the layout's own entries are left alone.
  auto it = std::find_if(objects.begin(), objects.end(), [](const ordered_json& o) {
    return o.is_object() && o.value("name", "") == kHintName;
  });
  // The whole object is replaced, so an old pressAt or other override does not survive.
  if (it != objects.end())
    *it = object;
  else
    objects.push_back(object);

  std::string out = doc.dump(1, ' ', false);
  if (!text.empty() && text.back() == '\n') out += '\n';
  std::ofstream f(scene, std::ios::binary | std::ios::trunc);
  f << out;
  if (!f) {
    *error = scene.string() + ": cannot write";
    return false;
  }
  return true;
}

}  // namespace levelcheck

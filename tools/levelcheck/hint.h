#pragma once
// The replay hint a level should carry: the first gesture its solution makes on the play area
// (not on a bar), as a tap, a held press or a drag, with the tool selected at that moment, its
// points on the play plane z = 0. levelcheck compares it with the scene's hint object and, with
// --hints, writes it into the scene.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/touch_script.h"
#include "engine/core/math.h"

namespace levelcheck {

struct HintShape {
  std::string gesture;  // "tap", "hold" or "drag"
  std::string tool;     // "MOVE", "SCALE", "ICE"
  std::vector<eng::Vec3> points;
  // Seconds after the level's start of the press, for a level whose idea is timing; else 0.
  float pressAt = 0;
};

// A press that moves this far (layout pixels) from where it began is a drag; one held this
// many frames without moving is a hold.
constexpr float kDragDistance = 30;
constexpr int kHoldFrames = 20;

// The gesture of the press at `entries[press]`: its kind and the layout positions it passes,
// press to release, as recorded.
struct ScriptGesture {
  std::string kind;
  std::vector<eng::Vec2> layout;
};
ScriptGesture gestureAt(const app::TouchScript& script, size_t press);

// Drops the points of a path that lie within `tolerance` of the line their neighbours keep,
// keeping both ends (Douglas-Peucker).
std::vector<eng::Vec3> simplifyPath(const std::vector<eng::Vec3>& path, float tolerance);

// Points rounded to hundredths, as the scene stores them.
eng::Vec3 rounded(eng::Vec3 p);

// Empty when `have` shows what `want` does (points within `tolerance`); else why not.
std::string hintDifference(const HintShape& want, const HintShape& have, float tolerance);

nlohmann::json hintToJson(const HintShape& h);
std::optional<HintShape> hintFromJson(const nlohmann::json& j);

// Adds or replaces the scene's object "Hint" (prefab "Level/Hint", hidden) and points the level
// UI's controller at it; the rest of the file is kept as it was. False with `error` on failure.
bool writeHintIntoScene(const std::filesystem::path& scene, const HintShape& hint,
                        std::string* error);

}  // namespace levelcheck

/*
 * Narrows the engine clock's readings to the int counts that stored data uses, shortens numbers to
 * labels, and does the plane geometry for turning objects. The millisecond and double readings
 * pass through unnarrowed. The text overload of formatValue only parses and then hands over to the
 * int one. State is kept in one place: getCameraRect overwrites the shared rect on each call.
 */
#include "game/data/util.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/clock.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"

eng::Rect Util::rect;

namespace {

// Day and second counts are 32-bit in stored data; wrap as the stored form would.
int toInt32(int64_t v) {
  // The cast through uint32_t keeps the low 32 bits, so second 2147483648 comes out as
  // -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace

int Util::GetCurrentTimeUtc() {
  return toInt32(eng::Clock::utcNowSeconds());
}
int Util::GetCurrentTime() {
  return toInt32(eng::Clock::localSecondsSince1970());
}
int Util::GetCurrentTimeInDays() {
  return toInt32(eng::Clock::localDaysSince1970());
}
int64_t Util::GetCurrentTimeInMills() {
  return eng::Clock::localMillisSince1970();
}
double Util::GetCurrentTimeInDouble() {
  return eng::Clock::localSecondsSince1970Double();
}

// Integer division does the cutting: 999999 gives 999 and 999 / 100 = 9, so "999.9K". Negative
// values pass both thresholds and print in full.
std::string Util::formatValue(int value) {
  if (value >= 1'000'000)
    return std::to_string(value / 1'000'000) + "." + std::to_string(value % 1'000'000 / 100'000) +
           "M";
  if (value >= 10'000)
    return std::to_string(value / 1000) + "." + std::to_string(value % 1000 / 100) + "K";
  return std::to_string(value);
}

std::string Util::formatValue(const std::string& value) {
  std::string_view text = value;
  // from_chars takes a minus but no plus, so one plus is removed here; the digit check keeps "+-5"
  // from being read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return "";
  }
  int n = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  // Rejects trailing characters, as in "12a", and numbers beyond the int range.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return "";
  return formatValue(n);
}

int Util::RoundToInt(float value) {
  float v = value + 0.5f;
  if (std::isnan(v)) return 0;
  // 2^31 is exact as a float; anything at or above it is out of range.
  if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

float Util::keep2Point(float value) {
  return std::trunc(value * 100.0f + 0.5f) / 100.0f;
}

eng::Vec3 Util::rotateVector(eng::Vec3 v, float rotateAngle) {
  float r = rotateAngle * 3.1415927f / 180.0f;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.y * c + v.x * s, 0.0f};
}

void Util::rotateObj(eng::Transform& obj, eng::Vec3 fromDir, eng::Vec3 toDir) {
  float g = eng::angleDeg(toDir, fromDir);
  // The cross product's z gives the turn its sign: from (1,0) to (0,1) it is 1, so the object
  // turns by +90.
  float s = eng::cross(fromDir, toDir).z > 0 ? 1.0f : -1.0f;
  eng::Vec3 e = obj.localEulerAngles();
  e.z += s * g;
  obj.setLocalEulerAngles(e);
}

void Util::setImageAlpha(eng::Graphic& image, float alpha) {
  image.setAlpha(alpha);
}

eng::Rect Util::getCameraRect(float widthOffset, float heightOffset) {
  eng::Camera* camera = eng::Camera::main();
  if (!camera) {
    eng::logError("kvt Util.getCameraRect: no main camera");
    return rect = eng::Rect{};
  }
  eng::Vec2 size = camera->pixelSize();
  eng::Vec3 corner0 = camera->screenToWorldPoint({0, 0, 0});
  eng::Vec3 corner1 = camera->screenToWorldPoint({size.x, size.y, 0});
  float x0 = corner0.x - widthOffset, y0 = corner0.y - heightOffset;
  // The size is measured from the shifted corner, so it grows by twice the offset: 0 to 10 with
  // offset 1 gives start -1 and width 12.
  rect = eng::Rect{x0, y0, (corner1.x + widthOffset) - x0, (corner1.y + heightOffset) - y0};
  return rect;
}

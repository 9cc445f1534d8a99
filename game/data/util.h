#pragma once
// Small shared helpers: clock readings for the economy's timers, short number texts and
// rotations in the plane of the screen. Clock values are counted from 1970-01-01 00:00 on
// the device's local clock (GetCurrentTimeUtc excepted), truncated toward zero, and always
// read through the engine's clock, so tests can fix the instant and the zone.
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace eng {
class Graphic;
class Transform;
}  // namespace eng

class Util {
 public:
  // The last result of getCameraRect.
  static eng::Rect rect;

  static int GetCurrentTimeUtc();  // seconds, UTC
  static int GetCurrentTime();     // seconds
  static int GetCurrentTimeInDays();
  static int64_t GetCurrentTimeInMills();
  static double GetCurrentTimeInDouble();

  // 2 345 678 -> "2.3M", 12 345 -> "12.3K", 9999 -> "9999"; the digit after the point is cut,
  // never rounded.
  static std::string formatValue(int value);
  // formatValue of a decimal integer text; "" for anything else.
  static std::string formatValue(const std::string& value);

  // value + 0.5 truncated toward zero. Values beyond the int range give its nearest end and
  // NaN gives 0, where a plain conversion would be undefined.
  static int RoundToInt(float value);
  // (value * 100 + 0.5 truncated toward zero) / 100.
  static float keep2Point(float value);

  // The element keeps its colour and takes `alpha` as its opacity.
  static void setImageAlpha(eng::Graphic& image, float alpha);

  // Degrees, counter-clockwise; the result lies in the plane z = 0.
  static eng::Vec3 rotateVector(eng::Vec3 v, float rotateAngle);
  // Turns the object about its local z by the signed angle from fromDir to toDir.
  static void rotateObj(eng::Transform& obj, eng::Vec3 fromDir, eng::Vec3 toDir);

  // The main camera's view on the plane at depth 0, grown by the offsets on every side; kept
  // in `rect`. Without a main camera, an empty rectangle.
  static eng::Rect getCameraRect(float widthOffset, float heightOffset);
};

/*
 * Checks small helpers for number formatting, rounding, vector rotation, clock readings, image
 * alpha and the camera rectangle. The number helpers run over tables of input and expected result,
 * which hold the limits and the odd inputs. Helpers that work on scene objects get a bare engine
 * built inside the test, and the clock test overrides the device clock for its own scope.
 */
#include "game/data/util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"

namespace {

// Shortening starts at 10000 and switches to M at 1000000. Digits are cut, not rounded: 19999 is
// 19.999 thousand and shows as 19.9K. Nothing lies above M, and negative numbers keep all their
// digits.
TEST(Util, FormatValueAbbreviatesAndCutsTheDigitAfterThePoint) {
  const std::pair<int, const char*> cases[] = {
      {0, "0"},          {9999, "9999"},     {10000, "10.0K"},
      {12345, "12.3K"},  {19999, "19.9K"},   {999999, "999.9K"},
      {1000000, "1.0M"}, {2345678, "2.3M"},  {std::numeric_limits<int>::max(), "2147.4M"},
      {-1, "-1"},        {-50000, "-50000"}, {std::numeric_limits<int>::min(), "-2147483648"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(Util::formatValue(value), text) << value;
}

// The whole text must be one decimal integer with at most one sign that fits an int; otherwise the
// result is empty. Accepted text is formatted as a number, which is why "007" loses its zeros.
TEST(Util, FormatValueOfATextTakesOnlyDecimalIntegers) {
  const std::pair<const char*, const char*> cases[] = {
      {"12345", "12.3K"},  {"-7", "-7"},
      {"+10000", "10.0K"}, {"007", "7"},
      {"abc", ""},         {"", ""},
      {"12a", ""},         {"1.5", ""},
      {" 12", ""},         {"+-1", ""},
      {"+", ""},           {"99999999999", ""},
      {"0x10", ""},        {"2147483647", "2147.4M"},
  };
  for (auto [text, result] : cases) EXPECT_EQ(Util::formatValue(std::string(text)), result) << text;
}

// For -1.7 the sum is -1.2, which truncates to -1. Values beyond the int range are clamped and NaN
// gives 0, because a plain cast of either is undefined in C++.
TEST(Util, RoundToIntAddsAHalfThenTruncatesTowardZero) {
  const std::pair<float, int> cases[] = {
      {2.5f, 3},
      {2.49f, 2},
      {-1.7f, -1},
      {-0.5f, 0},
      {-1.5f, -1},
      {-2.6f, -2},
      {0.0f, 0},
      {1e10f, std::numeric_limits<int>::max()},
      {-1e10f, std::numeric_limits<int>::min()},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
  };
  for (auto [value, result] : cases) EXPECT_EQ(Util::RoundToInt(value), result) << value;
}

// 1.235 becomes 123.5, plus 0.5 is 124, and so 1.24.
TEST(Util, Keep2PointKeepsTwoDecimals) {
  const std::pair<float, float> cases[] = {
      {1.234f, 1.23f},   {1.235f, 1.24f},   {0.0f, 0.0f}, {2.0f, 2.0f},
      {-1.234f, -1.22f}, {-1.239f, -1.23f},  // (-123.9 + 0.5) truncates toward zero
  };
  for (auto [value, result] : cases) EXPECT_FLOAT_EQ(Util::keep2Point(value), result) << value;
  // Times 100 this is far outside the int range, and a float of this size has no decimals to cut,
  // so the value must come back unchanged.
  EXPECT_EQ(Util::keep2Point(3e12f), 3e12f) << "no int overflow for large values";
}

TEST(Util, RotateVectorTurnsCounterClockwiseInThePlane) {
  eng::Vec3 r = Util::rotateVector({1, 0, 5}, 90);
  // Float sine and cosine of 90 degrees are not exact, hence the tolerance; z is set and not
  // computed, so it is compared exactly.
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
  EXPECT_EQ(r.z, 0) << "z is dropped";
  r = Util::rotateVector({0, 2, 0}, 90);
  EXPECT_NEAR(r.x, -2, 1e-6);
  EXPECT_NEAR(r.y, 0, 1e-6);
  r = Util::rotateVector({1, 1, 0}, -45);
  EXPECT_NEAR(r.x, std::sqrt(2.0f), 1e-6);
  EXPECT_NEAR(r.y, 0, 1e-6);
  r = Util::rotateVector({3, 4, 0}, 360);
  EXPECT_NEAR(r.x, 3, 1e-5);
  EXPECT_NEAR(r.y, 4, 1e-5);
}

TEST(Util, RotateObjAddsTheSignedAngleToTheLocalZ) {
  eng::Engine engine;
  auto& t = engine.createObject("segment")->transform();
  t.setLocalEulerAngles({0, 0, 10});
  Util::rotateObj(t, {1, 0, 0}, {0, 1, 0});  // counter-clockwise: +90
  EXPECT_NEAR(t.localEulerAngles().z, 100, 1e-3);
  Util::rotateObj(t, {0, 1, 0}, {1, 1, 0});  // clockwise: -45
  EXPECT_NEAR(t.localEulerAngles().z, 55, 1e-3);
  // Opposite directions have no cross product: the sign is negative.
  Util::rotateObj(t, {1, 0, 0}, {-1, 0, 0});
  // 55 - 180 is -125, which reads back as 235 in the range from 0 to 360.
  EXPECT_NEAR(t.localEulerAngles().z, 235, 1e-3);
}

TEST(Util, ClockReadingsUseTheLocalClockExceptUtc) {
  // 2026-03-06 04:00:00.750 UTC, 12:00:00.750 in UTC+8.
  eng::ScopedClockOverride clock(1772769600750, 480);
  EXPECT_EQ(Util::GetCurrentTimeUtc(), 1772769600);
  // The offset of 480 minutes adds 28800 seconds to the UTC value; the 750 ms are dropped in whole
  // seconds.
  EXPECT_EQ(Util::GetCurrentTime(), 1772798400);
  EXPECT_EQ(Util::GetCurrentTimeInMills(), 1772798400750);
  EXPECT_DOUBLE_EQ(Util::GetCurrentTimeInDouble(), 1772798400.75);
  EXPECT_EQ(Util::GetCurrentTimeInDays(), 20518);
  // West of UTC at 03:00 UTC it is still the day before.
  eng::Clock::setUtcOffsetMinutes(-300);
  eng::Clock::setFixedUtcMillis(1772766000000);  // 03:00 UTC -> 22:00 the 5th
  EXPECT_EQ(Util::GetCurrentTimeInDays(), 20517);
}

}  // namespace

namespace {

TEST(Util, SetImageAlphaKeepsTheColour) {
  eng::Engine engine;
  auto* image = engine.createObject("Image")->addComponent<eng::Image>();
  image->setColor({0.2f, 0.4f, 0.6f, 1.0f});
  Util::setImageAlpha(*image, 0.25f);
  EXPECT_EQ(image->color(), (eng::Color{0.2f, 0.4f, 0.6f, 0.25f}));
}

TEST(Util, CameraRectIsTheViewAtDepthZeroGrownByTheOffsets) {
  eng::Engine engine;
  {
    // Without a camera the result is an empty rectangle and a log entry, even though offsets were
    // passed.
    eng::LogCapture log;
    EXPECT_EQ(Util::getCameraRect(1, 2), eng::Rect{});
    EXPECT_TRUE(log.contains("no main camera"));
  }
  auto* cam = engine.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->addComponent<eng::Camera>();
  cam->transform().setPosition({3, 4, -10});
  // At depth 0 a perspective view shrinks to the camera's own point.
  eng::Rect r = Util::getCameraRect(1, 2);
  // The view is the point (3, 4), and each offset is applied on both sides: x is 3 - 1, y is 4 -
  // 2, width 2 * 1 and height 2 * 2.
  EXPECT_NEAR(r.x, 2, 1e-4);
  EXPECT_NEAR(r.y, 2, 1e-4);
  EXPECT_NEAR(r.width, 2, 1e-4);
  EXPECT_NEAR(r.height, 4, 1e-4);
  // The result also stays in a static field, which the next call can overwrite.
  EXPECT_EQ(Util::rect, r);
}

}  // namespace

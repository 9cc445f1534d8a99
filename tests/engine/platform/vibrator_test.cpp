/*
 * Checks that vibration requests go to whichever vibrator is current, that a scoped recorder gives
 * way to its predecessor, and that the desktop stands in when none is set.
 */
#include "engine/platform/vibrator.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace eng {
namespace {

TEST(Vibrator, TheRecorderSeesEveryRequestAndIsRemovedAfterItsScope) {
  Vibrator* before = &Vibrator::current();
  {
    ScopedRecordingVibrator rec;
    Vibrator::current().vibrate(10);
    Vibrator::current().vibrate(20);
    EXPECT_EQ(rec.durations(), (std::vector<int>{10, 20}));
  }
  EXPECT_EQ(&Vibrator::current(), before);
}

TEST(Vibrator, DesktopLogsAtDebugLevelOnly) {
  std::vector<LogLevel> levels;
  // The sink holds a reference to the local vector, so the previous sink must return before the
  // test ends.
  auto previous = Log::setSink([&](LogLevel level, std::string_view) { levels.push_back(level); });
  DesktopVibrator().vibrate(10);
  Log::setSink(previous);
  EXPECT_EQ(levels, (std::vector<LogLevel>{LogLevel::Debug}));
}

TEST(Vibrator, ClearingTheCurrentOneFallsBackToTheDesktop) {
  auto rec = std::make_shared<RecordingVibrator>();
  auto previous = Vibrator::setCurrent(rec);
  EXPECT_EQ(&Vibrator::current(), rec.get());
  EXPECT_EQ(Vibrator::setCurrent(nullptr), rec);
  // The pointer cast gives null for any other type.
  EXPECT_NE(dynamic_cast<DesktopVibrator*>(&Vibrator::current()), nullptr);
  Vibrator::setCurrent(previous);
}

}  // namespace
}  // namespace eng

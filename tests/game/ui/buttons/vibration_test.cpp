/*
 * Checks which vibration requests reach the device by comparing the whole list of recorded
 * durations, so an extra request fails a test as surely as a missing one.
 */
#include "game/ui/buttons/vibration.h"

#include <gtest/gtest.h>

#include "engine/platform/vibrator.h"
#include "game/data/pref_manager.h"
#include "tests/game/game_test.h"

namespace {

class VibrationTest : public game::test::GameTest {
 protected:
  // Each test gets a new fixture object, so no durations carry over from another test.
  eng::ScopedRecordingVibrator device;
};

TEST_F(VibrationTest, ShortRequestsBuzzTenAndTwentyMillisecondsWhileSwitchedOn) {
  Vibration::vibrateShort();
  Vibration::vibrateShortStrong();
  EXPECT_EQ(device.durations(), (std::vector<int>{10, 20}));
}

TEST_F(VibrationTest, SwitchedOffNoRequestReachesTheDeviceAndOnAgainWorksAtOnce) {
  PrefManager::setVibrateEnable(false);
  Vibration::vibrateShort();
  Vibration::vibrateShortStrong();
  EXPECT_TRUE(device.durations().empty());
  PrefManager::setVibrateEnable(true);
  Vibration::vibrateShortStrong();
  EXPECT_EQ(device.durations(), (std::vector<int>{20}));
}

TEST_F(VibrationTest, TheTimedRequestIsNotGatedAndAsksNothingForNoDuration) {
  PrefManager::setVibrateEnable(false);
  Vibration::vibrate(35);
  Vibration::vibrate(0);
  Vibration::vibrate(-5);
  // 2^40 does not fit an int and arrives as the largest int; 0 and -5 leave no entry, so four
  // calls record two durations.
  Vibration::vibrate(int64_t{1} << 40);
  EXPECT_EQ(device.durations(), (std::vector<int>{35, std::numeric_limits<int>::max()}));
}

}  // namespace

#pragma once
// The one door to the device's vibrator. The short requests do nothing while the player has
// switched vibration off; the setting is read at every request, so a switch takes effect at
// once. Main thread only.
#include <cstdint>

class Vibration {
 public:
  static void vibrateShort();        // 10 ms
  static void vibrateShortStrong();  // 20 ms
  // Not gated by the setting. Durations of 0 ms or less ask nothing of the device.
  static void vibrate(int64_t milliseconds);
};

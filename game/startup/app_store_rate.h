#pragma once
// Once-a-day pacing for a store-rating prompt: the time it was last shown is stored, and the
// prompt is due again a full day later.
class AppStoreRate {
 public:
  static constexpr const char* kLastShowTime = "rate_last_show_time";  // local seconds
  static constexpr int kMinInterval = 86400;

  static int getLastShowTime();
  static void setLastShowTime();
  // At least a full day since the last recorded showing; true when none was recorded.
  static bool isTimeValid();
};

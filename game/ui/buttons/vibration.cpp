/*
 * The short requests test the player's setting, then share one path that fits the duration to the
 * platform call.
 */
#include "game/ui/buttons/vibration.h"

#include <algorithm>
#include <limits>

#include "engine/platform/vibrator.h"
#include "game/data/pref_manager.h"

void Vibration::vibrateShort() {
  if (PrefManager::isVibrateEnable()) vibrate(10);
}

void Vibration::vibrateShortStrong() {
  if (PrefManager::isVibrateEnable()) vibrate(20);
}

void Vibration::vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  // Clamped before the cast: 3,000,000,000 ms exceeds a 32-bit int and becomes 2,147,483,647.
  auto ms = std::min<int64_t>(milliseconds, std::numeric_limits<int>::max());
  eng::Vibrator::current().vibrate(static_cast<int>(ms));
}

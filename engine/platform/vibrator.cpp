/*
 * Holds one process-wide vibrator, created as the desktop one on first use. Installing swaps the
 * shared pointer, so the caller receives the old one and can restore it.
 */
#include "engine/platform/vibrator.h"

#include "engine/core/log.h"

namespace eng {
namespace {
std::shared_ptr<Vibrator>& slot() {
  static std::shared_ptr<Vibrator> current = std::make_shared<DesktopVibrator>();
  return current;
}
}  // namespace

Vibrator& Vibrator::current() {
  return *slot();
}

std::shared_ptr<Vibrator> Vibrator::setCurrent(std::shared_ptr<Vibrator> vibrator) {
  if (!vibrator) vibrator = std::make_shared<DesktopVibrator>();
  std::swap(slot(), vibrator);
  return vibrator;
}

void DesktopVibrator::vibrate(int ms) {
  logDebug("vibrate {} ms", ms);
}

}  // namespace eng

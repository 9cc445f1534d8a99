#include "game/startup/app_store_rate.h"

#include <cstdint>

#include "engine/platform/stored_settings.h"
#include "game/data/util.h"

int AppStoreRate::getLastShowTime() {
  return eng::StoredSettings::current().getInt(kLastShowTime, 0);
}

void AppStoreRate::setLastShowTime() {
  eng::StoredSettings::current().setInt(kLastShowTime, Util::GetCurrentTime());
}

bool AppStoreRate::isTimeValid() {
  // In 64 bits: a stored time far in the past or future must not wrap the difference.
  int64_t elapsed = static_cast<int64_t>(Util::GetCurrentTime()) - getLastShowTime();
  return elapsed > kMinInterval - 1;
}

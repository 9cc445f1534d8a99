/*
 * Plans a repeating reminder and keeps it in step with the app's focus. Waking and losing focus
 * both go through SetNotificationInfo, which clears before it plans so that repeats don't pile up,
 * while gaining focus only clears.
 */
#include "game/startup/local_notification_manager.h"

#include "engine/core/engine.h"
#include "engine/platform/app_info.h"
#include "engine/platform/clock.h"
#include "game/data/pref_manager.h"
#include "game/localization/localization_manager.h"
#include "sdk/notifications/local_notifications.h"

eng::Ref<LocalNotificationManager> LocalNotificationManager::instance_;

void LocalNotificationManager::awake() {
  instance_.reset(this);
  SetNotificationInfo();
}

void LocalNotificationManager::onDestroy() {
  // If a newer instance has already taken the slot in awake(), its entry is left alone.
  if (instance_.raw() == this) instance_.reset();
}

void LocalNotificationManager::onApplicationFocus(bool focused) {
  // While the player is here no reminder is needed.
  if (focused) {
    sdk::LocalNotifications::clearAll();
  } else {
    SetNotificationInfo();
  }
}

int64_t LocalNotificationManager::reminderDelayMillis() {
  // Counts from today's midnight plus a whole day: at 20:00 the delay is 4 + 21 = 25 hours, at
  // 22:00 it is 23.
  int64_t due =
      eng::Clock::localMidnightMillis() + eng::kMillisPerDay + int64_t{kReminderHour} * 3'600'000;
  return due - eng::Clock::localMillisSince1970();
}

void LocalNotificationManager::SetNotificationInfo() {
  if (!PrefManager::isNotificationEnable()) return;
  sdk::LocalNotifications::clearAll();
  initActiveUserNotification();
}

void LocalNotificationManager::initActiveUserNotification() {
  sdk::ScheduledNotification n;
  n.id = kReminderId;
  n.delayMillis = reminderDelayMillis();
  n.repeatMillis = eng::kMillisPerDay;
  n.title = eng::AppInfo(engine().settings()).productName();
  n.text = LocalizationManager::Instance().getLocalizeString("notificationFreeGift");
  n.backgroundColor = "#000000";
  n.sound = n.vibration = n.lights = true;
  n.channel = kChannel;
  sdk::LocalNotifications::scheduleRepeating(std::move(n));
}

void LocalNotificationManager::UpdateNoficication(bool value) {
  // Needed even when `value` is true, because SetNotificationInfo returns before its own clearing
  // if the stored preference is off.
  sdk::LocalNotifications::clearAll();
  if (value) SetNotificationInfo();
}

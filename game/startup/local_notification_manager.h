#pragma once
// Keeps one daily reminder planned while the player has notifications on: every evening at
// 21:00 a notification invites the player back for the free gift. It is planned again each
// time the app leaves the foreground, and cleared whenever the app comes back.
#include <cstdint>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class LocalNotificationManager : public eng::Component {
 public:
  static constexpr int kReminderId = 1;
  static constexpr int kReminderHour = 21;
  static constexpr const char* kChannel = "default";

  LocalNotificationManager() { setHooks(0); }
  static void describe(eng::Fields<LocalNotificationManager>&) {}

  static LocalNotificationManager* Instance() { return instance_.get(); }

  // Clears what is pending and plans the reminder, if notifications are on.
  void SetNotificationInfo();
  void initActiveUserNotification();
  // Clears what is pending; then, if `value`, SetNotificationInfo().
  void UpdateNoficication(bool value);

  // Milliseconds from now to tomorrow's 21:00 on the local clock.
  static int64_t reminderDelayMillis();

  void awake() override;
  void onDestroy() override;
  void onApplicationFocus(bool focused) override;

 private:
  static eng::Ref<LocalNotificationManager> instance_;
};

/*
 * Checks when the daily reminder is planned and cleared and when the rating prompt is due again,
 * on a fixed clock so that delays can be compared to the millisecond. Creating the manager already
 * plans a reminder if notifications are on, so a test that cares about that first delay sets the
 * clock before create(). Focus changes then reach the manager either by a direct call or through
 * the engine, and the outcome is read from the shared LocalNotifications::pending() list.
 */
#include "game/startup/local_notification_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/clock.h"
#include "engine/platform/files.h"
#include "game/data/pref_manager.h"
#include "game/startup/app_store_rate.h"
#include "tests/game/game_test.h"

namespace {

using sdk::LocalNotifications;

// 2026-03-06 00:00 local (UTC+8), in UTC milliseconds.
constexpr int64_t kMidnightUtc = 1772726400000;
constexpr int64_t kHour = 3'600'000;

class NotificationTest : public game::test::GameTest {
 protected:
  // The base is already the UTC instant of local midnight, so adding local hours needs no zone
  // conversion.
  void at(int64_t localMillisAfterMidnight) {
    eng::Clock::setFixedUtcMillis(kMidnightUtc + localMillisAfterMidnight);
  }
  LocalNotificationManager* create() {
    return engine.createObject("Notifications")->addComponent<LocalNotificationManager>();
  }
};

TEST_F(NotificationTest, TheReminderIsTomorrowAtNineInTheEvening) {
  // The delay is the rest of today plus 21 hours, that is 45 h minus the time of day: 20:00 gives
  // 25 h, 00:30 gives 44.5 h, and one second before midnight gives 21 h and 1 s.
  struct Case {
    int64_t now;
    int64_t delay;
  };
  const Case cases[] = {
      {20 * kHour, 25 * kHour},  // before 21:00: still tomorrow's
      {22 * kHour, 23 * kHour},  // after it
      {21 * kHour, 24 * kHour},  // at it
      {30 * 60'000, 44 * kHour + 30 * 60'000},
      {24 * kHour - 1000, 21 * kHour + 1000},
  };
  for (const auto& c : cases) {
    at(c.now);
    EXPECT_EQ(LocalNotificationManager::reminderDelayMillis(), c.delay) << c.now / 60'000 << " min";
  }
}

TEST_F(NotificationTest, LosingFocusAtTenPlansTheReminderWithAllItsProperties) {
  // Creation at 9:00 plans a reminder 36 h ahead. Losing focus at 22:00 must replace it, leaving a
  // single entry with 23 h.
  at(9 * kHour);
  auto* m = create();
  at(22 * kHour);
  m->onApplicationFocus(false);
  ASSERT_EQ(LocalNotifications::pending().size(), 1u);
  const auto& n = LocalNotifications::pending()[0];
  EXPECT_EQ(n.id, 1);
  EXPECT_EQ(n.delayMillis, 23 * kHour);
  EXPECT_EQ(n.firstDeliveryLocal, "2026-03-07T21:00:00");
  EXPECT_EQ(n.repeatMillis, eng::kMillisPerDay);
  EXPECT_EQ(n.title, "Beamhand");
  EXPECT_EQ(n.text, LocalizationManager::Instance().getLocalizeString("notificationFreeGift"));
  // The comparison above would also hold if both lookups came back empty.
  EXPECT_FALSE(n.text.empty());
  EXPECT_EQ(n.channel, "default");
  EXPECT_EQ(n.backgroundColor, "#000000");
  EXPECT_TRUE(n.sound && n.vibration && n.lights);
  EXPECT_EQ(n.largeIcon, "");
  EXPECT_EQ(n.soundName, "");
  EXPECT_TRUE(n.actions.empty());

  // The stand-in's record in the data directory.
  auto text = eng::readAllText(data / LocalNotifications::kFileName);
  ASSERT_TRUE(text);
  auto record = nlohmann::json::parse(*text);
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0]["first_delivery"], "2026-03-07T21:00:00");
  EXPECT_EQ(record[0]["channel"], "default");
}

TEST_F(NotificationTest, CreationPlansAndGainingFocusClears) {
  at(20 * kHour);
  auto* m = create();
  EXPECT_EQ(LocalNotificationManager::Instance(), m);
  ASSERT_EQ(LocalNotifications::pending().size(), 1u);
  EXPECT_EQ(LocalNotifications::pending()[0].delayMillis, 25 * kHour);
  engine.setApplicationFocus(true);
  EXPECT_TRUE(LocalNotifications::pending().empty());
  engine.setApplicationFocus(false);
  EXPECT_EQ(LocalNotifications::pending().size(), 1u) << "planned again, once";
  // A second loss without a gain in between replaces the planned entry instead of adding another.
  engine.setApplicationFocus(false);
  EXPECT_EQ(LocalNotifications::pending().size(), 1u);
}

TEST_F(NotificationTest, SwitchedOffNothingIsPlannedButGainingFocusStillClears) {
  auto* m = create();
  ASSERT_EQ(LocalNotifications::pending().size(), 1u);
  // This changes the preference alone; the entry planned at creation stays in the list.
  PrefManager::setNotificationEnable(false);
  m->onApplicationFocus(false);
  EXPECT_EQ(LocalNotifications::pending().size(), 1u) << "the old one stays until focus";
  m->onApplicationFocus(true);
  EXPECT_TRUE(LocalNotifications::pending().empty());
  m->onApplicationFocus(false);
  EXPECT_TRUE(LocalNotifications::pending().empty());
}

TEST_F(NotificationTest, TheTipDialogsUpdateClearsAndPlansOnlyWhenAskedTo) {
  // Switched off before creation, so the list starts empty and what follows is the work of
  // UpdateNoficication.
  PrefManager::setNotificationEnable(false);
  auto* m = create();
  EXPECT_TRUE(LocalNotifications::pending().empty());
  PrefManager::setNotificationEnable(true);
  m->UpdateNoficication(true);
  EXPECT_EQ(LocalNotifications::pending().size(), 1u);
  m->UpdateNoficication(false);
  EXPECT_TRUE(LocalNotifications::pending().empty());
}

TEST_F(NotificationTest, RatingIsDueAFullDayAfterItWasLastShown) {
  EXPECT_TRUE(AppStoreRate::isTimeValid()) << "nothing stored";
  AppStoreRate::setLastShowTime();
  // The time is kept in whole seconds: 20:00 local on the fixed day, 72,000 s after kMidnightUtc.
  EXPECT_EQ(AppStoreRate::getLastShowTime(), 1772798400);
  EXPECT_FALSE(AppStoreRate::isTimeValid());
  // One second short of 86,400; the step after it lands exactly on a full day, which already
  // counts as due.
  eng::Clock::advance(86'399'000);
  EXPECT_FALSE(AppStoreRate::isTimeValid());
  eng::Clock::advance(1000);
  EXPECT_TRUE(AppStoreRate::isTimeValid());
  // A stored time far from now does not wrap the difference round.
  store->setInt(AppStoreRate::kLastShowTime, std::numeric_limits<int>::min());
  EXPECT_TRUE(AppStoreRate::isTimeValid());
}

}  // namespace
